#include "shell/file_io.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

namespace vantor::shell {

namespace {

std::string os_error(std::string_view what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

std::string dir_of(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

Result<std::optional<std::string>> read_if_exists(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::optional<std::string>{};
        return Error{os_error("cannot read", path)};
    }
    std::string content;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error{os_error("cannot read", path)};
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return std::optional<std::string>{std::move(content)};
}

Result<Unit> make_directories(const std::string& dir) {
    struct stat info {};
    if (::stat(dir.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return Unit{};
        errno = ENOTDIR;
        return Error{os_error("cannot create directory", dir)};
    }
    std::string parent = dir_of(dir);
    if (parent != dir) {
        auto made = make_directories(parent);
        if (!made) return made;
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return Error{os_error("cannot create directory", dir)};
    return Unit{};
}

Result<Unit> write_atomically(const std::string& path, std::string_view bytes) {
    std::string dir = dir_of(path);
    auto made = make_directories(dir);
    if (!made) return made;
    std::string temp = path + ".tmp-XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) return Error{os_error("cannot write", path)};
    bool ok = write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    int close_rc = ::close(fd.release());
    if (!ok || close_rc != 0) {
        std::string message = os_error("cannot write", path);
        ::unlink(temp.c_str());
        return Error{message};
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        std::string message = os_error("cannot replace", path);
        ::unlink(temp.c_str());
        return Error{message};
    }
    // The rename itself reaches the disk with the directory.
    Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir_fd.get() >= 0) ::fsync(dir_fd.get());
    return Unit{};
}

Result<std::string> set_aside(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + ".corrupt-" + stamp;
    for (int n = 0; n < 1000; ++n) {
        std::string backup = n == 0 ? base : base + "-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) == 0)
            return backup;
        if (errno == EINVAL) {
            // The file system cannot refuse to replace within a rename: link, then unlink.
            if (::link(path.c_str(), backup.c_str()) == 0) {
                ::unlink(path.c_str());
                return backup;
            }
        }
        if (errno != EEXIST) return Error{os_error("cannot set aside", path)};
    }
    return Error{"cannot set aside " + path + ": too many earlier backups"};
}

} // namespace vantor::shell
