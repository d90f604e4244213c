// Descriptor ownership, whole-file reads, crash-safe whole-file replacement, directories and
// where a path really leads, shared by the project files, the shell and its plug-ins, the
// recovery store and the file server. Failures carry the operating system's own texts ("No such
// file or directory" and the like).
#pragma once

#include "common/result.hpp"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantor::files {

// Owns one file descriptor.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Fd();
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    // Closes now: 0, or the errno a close can carry (a delayed write failure).
    int close();

  private:
    int fd_ = -1;
};

// Opens `path` as open(2) does with `flags` (close-on-exec always): an invalid descriptor, with
// errno set, when it fails.
Fd open_fd(const std::string& path, int flags, mode_t mode = 0);

// The operating system's text for an errno value.
Error os_error(int code);
// "<what> <path>: <reason>", the form of every failure that names its file.
Error path_error(std::string_view what, std::string_view path, std::string_view reason);

// Appends everything from `fd` to its end: 0, or the errno of the failing read. Reads to the end
// rather than trusting the size (files of /proc report 0, and a file may grow).
int read_to_end(int fd, std::string& out);
int read_to_end(int fd, std::vector<std::uint8_t>& out);

// All of the file at `path`.
Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path);

// The whole file, or nothing when it does not exist; other failures as "cannot read <path>: ...".
Result<std::optional<std::string>> read_if_exists(const std::string& path);

// The non-empty parts between slashes ("/a//b/" gives "a", "b"); views into `path`.
std::vector<std::string_view> segments(std::string_view path);

// The directory that holds `path`, lexically: trailing slashes are ignored, "." for a bare name,
// "/" for a name in the root ("/a/b/" gives "/a", "a" gives ".", "" gives ".").
std::string parent_directory(std::string_view path);

// True when `path` names a directory (a link to one counts).
bool is_directory(const std::string& path);

// Creates `dir` and any missing directories above it, the ones it makes with `mode` (less the
// umask): 0, or the errno of the first one that failed, whose path is then left in `failed`. A
// name already taken by something that is not a directory fails with EEXIST.
int make_directories(const std::string& dir, mode_t mode, std::string* failed = nullptr);

// Where an absolute path really leads: every existing component is followed through symbolic
// links and ".." is taken physically; the part from the first missing component on is folded
// lexically (it cannot be a link). `error` is 0, or ELOOP for a link loop, or the errno of a
// component that could not be looked at.
struct RealPath {
    std::string path;
    int error = 0;
};
RealPath real_path(std::string_view absolute);

// `real_path` for paths from the page: refuses relative paths and paths with NUL bytes, so that
// an access check sees the file that would be opened and not the text that names it.
Result<std::string> resolve_physical(std::string_view path);

// Replaces the content of the file at `path` with `bytes` so that a failed or interrupted write
// never damages the previous content: the bytes go to a temporary file beside the target
// (".<name>.vantor-save-XXXXXX"), which is flushed and renamed over it. A symbolic link is
// replaced where it points; the target keeps its permission bits. An existing file the writer
// may not write is refused as a direct write would be ("Permission denied"). Where the directory
// is not writable but the file is, the file is rewritten in place after claiming the room for it.
Result<Unit> replace_file(const std::string& path, std::span<const std::uint8_t> bytes);

// Hands the content's bytes on in order; an error stops the write.
using ByteSink = std::function<Result<Unit>(std::span<const std::uint8_t>)>;

// `replace_file` for content made as it is written: `produce` hands every piece to the sink it is
// given, and a failure of either leaves the previous content whole. Written pieces start on their
// way to the disk at once, so the final flush waits for little. A file rewritten in place gets
// the whole content from memory, as `replace_file` writes it.
Result<Unit> replace_file_streamed(const std::string& path,
                                   const std::function<Result<Unit>(const ByteSink&)>& produce);

// `replace_file` for the application's own files: creates the directory (and its parents, mode
// 0700) when missing; failures as "cannot write <path>: ...".
Result<Unit> write_atomically(const std::string& path, std::string_view bytes);

// Renames `path` to a new, unused name beside it ("<path>.corrupt-<date>-<time>[-n]") and returns
// that name: a damaged file kept for a person to look at. Never replaces an earlier backup.
Result<std::string> set_aside(const std::string& path);

} // namespace vantor::files
