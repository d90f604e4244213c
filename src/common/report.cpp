/*
 * Reduces each kind of failure (text, Boost error code, exception) to one "<what>: <reason>" line
 * on stderr, every line going through print_line as a single fwrite plus flush.
 */
#include "common/report.hpp"

#include <stdexcept>

namespace vantor {

void print_line(std::FILE* stream, std::string line) {
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

void fail(std::string_view what, std::string_view reason) {
    std::string line(what);
    line += ": ";
    line += reason;
    print_line(stderr, std::move(line));
}

void fail(std::string_view what, const boost::system::error_code& ec) { fail(what, ec.message()); }

std::string exception_text(std::exception_ptr error) {
    try {
        // Rethrowing is the only way to reach the stored exception's type and its what().
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

void fail(std::string_view what, std::exception_ptr error) { fail(what, exception_text(error)); }

} // namespace vantor
