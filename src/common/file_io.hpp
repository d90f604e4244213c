// Descriptor ownership, whole-file reads and crash-safe whole-file replacement, shared by the
// project files, the shell's own files and the file server. Failures carry the operating
// system's own texts ("No such file or directory" and the like).
#pragma once

#include "common/result.hpp"

#include <cstdint>
#include <span>
#include <string>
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

// The operating system's text for an errno value.
Error os_error(int code);

// Appends everything from `fd` to its end: 0, or the errno of the failing read. Reads to the end
// rather than trusting the size (files of /proc report 0, and a file may grow).
int read_to_end(int fd, std::string& out);
int read_to_end(int fd, std::vector<std::uint8_t>& out);

// All of the file at `path`.
Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path);

// "." for a bare name, "/" for a name in the root.
std::string parent_directory(const std::string& path);

// Creates `dir` and any missing parents (mode 0700 for the ones it makes).
Result<Unit> make_directories(const std::string& dir);

// Replaces the content of the file at `path` with `bytes` so that a failed or interrupted write
// never damages the previous content: the bytes go to a temporary file beside the target
// (".<name>.vantor-save-XXXXXX"), which is flushed and renamed over it. A symbolic link is
// replaced where it points; the target keeps its permission bits. An existing file the writer
// may not write is refused as a direct write would be ("Permission denied"). Where the directory
// is not writable but the file is, the file is rewritten in place after claiming the room for it.
Result<Unit> replace_file(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace vantor::files
