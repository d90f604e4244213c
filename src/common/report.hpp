// The one way the runtime, the UDP link and the file server say something on a standard stream:
// whole lines, flushed at once, so that lines from several threads never interleave. A failure
// nobody awaits (a coroutine spawned to run on its own, a caught exception) is reported through
// `fail`, one line on stderr: "<what>: <reason>".
#pragma once

#include <boost/system/error_code.hpp>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

namespace vantor {

// Writes `line` and a line break to `stream` in one write, then flushes.
void print_line(std::FILE* stream, std::string line);

// The text of an exception: its what(), or "unknown failure" for one that is not a std::exception.
std::string exception_text(std::exception_ptr error);

void fail(std::string_view what, std::string_view reason);
void fail(std::string_view what, const boost::system::error_code& ec);
void fail(std::string_view what, std::exception_ptr error);

// A completion handler for `co_spawn` of a coroutine that runs on its own: an exception that ended
// it is reported as `what`, a normal end says nothing.
class ReportFailure {
  public:
    explicit ReportFailure(std::string what) : what_(std::move(what)) {}
    void operator()(std::exception_ptr error) const {
        if (error) fail(what_, error);
    }

  private:
    std::string what_;
};

} // namespace vantor
