#include "vt/file_io.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace vantor::vt {

namespace {

Error os_error(int code) { return Error{std::generic_category().message(code)}; }

class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports the error a close can carry (a delayed write failure).
    int close() {
        int rc = ::close(std::exchange(fd_, -1));
        return rc == 0 ? 0 : errno;
    }

  private:
    int fd_ = -1;
};

// Writes all of `bytes` from `offset` on; 0 or the errno of the failing write.
int write_all(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                             offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

std::string parent_directory(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_name(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a chain of symbolic links to the file they name, which may not exist yet.
Result<std::string> resolve_links(std::string path) {
    constexpr int max_links = 40; // the kernel's own limit before ELOOP
    for (int hop = 0; hop <= max_links; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1,
                           '\0');
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) return os_error(errno);
        if (static_cast<std::size_t>(n) == target.size()) return os_error(ENAMETOOLONG);
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : parent_directory(path) + "/" + target;
    }
    return os_error(ELOOP);
}

struct TempFile {
    Fd fd;
    std::string path;
};

struct TempResult {
    TempFile file;
    int error = 0;
};

// Creates a new, recognisably named file beside the target. A new project file gets the usual
// 0666 less the umask; the kernel applies the umask because the file is made by open itself.
TempResult create_temp_beside(const std::string& directory, const std::string& name, mode_t mode) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Shortened so that ".<name>.vantor-save-XXXXXX" stays within the 255-byte name limit.
    const std::string prefix = directory + "/." + name.substr(0, 200) + ".vantor-save-";
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        std::string path = prefix;
        for (int i = 0; i < 6; ++i) path += alphabet[randombytes_uniform(sizeof alphabet - 1)];
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return {{Fd(fd), std::move(path)}, 0};
        error = errno;
    }
    return {TempFile{}, error};
}

// Best effort: the rename is already done, so the new content is in place whatever this says.
void sync_directory(const std::string& directory) {
    Fd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
}

// For targets that cannot be replaced by renaming: a directory that is not writable, or a path
// that is not a regular file (the operating system then says what writing there means).
Result<Unit> write_in_place(const std::string& path, std::span<const std::uint8_t> bytes) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid()) return os_error(errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return os_error(errno);
    const bool regular = S_ISREG(info.st_mode);
    const auto size = static_cast<off_t>(bytes.size());
    // Claim the room before overwriting anything, so that a full disk or a file-size limit
    // fails while the previous content is still whole.
    if (regular && size > info.st_size && ::fallocate(fd.get(), 0, 0, size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        return os_error(errno);
    if (int error = write_all(fd.get(), bytes, 0)) return os_error(error);
    if (regular) {
        if (::ftruncate(fd.get(), size) != 0) return os_error(errno);
        if (::fsync(fd.get()) != 0) return os_error(errno);
    }
    if (int error = fd.close()) return os_error(error);
    return nullptr;
}

} // namespace

Result<Bytes> read_whole_file(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return os_error(errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return os_error(errno);
    Bytes bytes;
    bytes.resize(S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + 1 : 65536);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
        ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_error(errno);
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

Result<Unit> replace_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    auto resolved = resolve_links(path);
    if (!resolved) return Error{resolved.error()};
    const std::string& target = resolved.value();
    if (target.empty() || target.back() == '/') return write_in_place(target, bytes);

    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return write_in_place(target, bytes);

    const std::string directory = parent_directory(target);
    // An existing file's copy stays private until it carries the file's own permission bits.
    auto temp = create_temp_beside(directory, base_name(target), exists ? 0600 : 0666);
    if (temp.error == EACCES || temp.error == EPERM) return write_in_place(target, bytes);
    if (temp.error) return os_error(temp.error);

    auto fail = [&](int error) -> Result<Unit> {
        ::unlink(temp.file.path.c_str());
        return os_error(error);
    };
    if (exists) {
        // Keep the owner where we may (as root); otherwise the file becomes the saver's own.
        if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
            (void)::fchown(temp.file.fd.get(), existing.st_uid, existing.st_gid);
        if (::fchmod(temp.file.fd.get(), existing.st_mode & 07777) != 0) return fail(errno);
    }
    if (int error = write_all(temp.file.fd.get(), bytes, 0)) return fail(error);
    if (::fsync(temp.file.fd.get()) != 0) return fail(errno);
    if (int error = temp.file.fd.close()) return fail(error);
    if (::rename(temp.file.path.c_str(), target.c_str()) != 0) return fail(errno);
    sync_directory(directory);
    return nullptr;
}

} // namespace vantor::vt
