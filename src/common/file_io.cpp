#include "common/file_io.hpp"

#include "common/save_hold.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace vantor::files {

Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

int Fd::close() {
    int rc = ::close(std::exchange(fd_, -1));
    return rc == 0 ? 0 : errno;
}

Error os_error(int code) { return Error{std::generic_category().message(code)}; }

namespace {

template <class Buffer> int read_into(int fd, Buffer& out) {
    constexpr std::size_t chunk = 256 * 1024;
    // Room for the whole file and one more read, so that finding the end moves nothing.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        out.reserve(out.size() + static_cast<std::size_t>(info.st_size) + chunk);
    for (;;) {
        std::size_t filled = out.size();
        out.resize(filled + chunk);
        ssize_t n = ::read(fd, out.data() + filled, chunk);
        out.resize(filled + static_cast<std::size_t>(n > 0 ? n : 0));
        if (n == 0) return 0;
        if (n < 0 && errno != EINTR) return errno;
    }
}

// Writes all of `bytes` from `offset` on: 0, or the errno of the failing write.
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
    int error = 0;
};

// Creates a new, recognisably named file beside the target. A new file gets the usual 0666 less
// the umask; the kernel applies the umask because the file is made by open itself.
TempFile create_temp_beside(const std::string& directory, const std::string& name, mode_t mode) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Shortened so that ".<name>.vantor-save-XXXXXX" stays within the 255-byte name limit.
    const std::string prefix = directory + "/." + name.substr(0, 200) + ".vantor-save-";
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return {Fd{}, {}, errno ? errno : EIO};
        std::string path = prefix;
        for (unsigned char r : random) path += alphabet[r % (sizeof alphabet - 1)];
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return {Fd(fd), std::move(path), 0};
        error = errno;
    }
    return {Fd{}, {}, error};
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

int read_to_end(int fd, std::string& out) { return read_into(fd, out); }
int read_to_end(int fd, std::vector<std::uint8_t>& out) { return read_into(fd, out); }

Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return os_error(errno);
    std::vector<std::uint8_t> bytes;
    if (int error = read_to_end(fd.get(), bytes)) return os_error(error);
    return bytes;
}

std::string parent_directory(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

Result<Unit> make_directories(const std::string& dir) {
    struct stat info {};
    if (::stat(dir.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? Result<Unit>(nullptr) : os_error(ENOTDIR);
    std::string parent = parent_directory(dir);
    if (parent != dir) {
        auto made = make_directories(parent);
        if (!made) return made;
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return os_error(errno);
    return nullptr;
}

Result<Unit> replace_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    auto resolved = resolve_links(path);
    if (!resolved) return Error{resolved.error()};
    const std::string& target = resolved.value();
    if (target.empty() || target.back() == '/') return write_in_place(target, bytes);

    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return write_in_place(target, bytes);
    // Renaming needs only the directory's permission; it must not replace a file that the
    // writer could not have written directly (read-only, another user's, immutable).
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return os_error(errno);

    const std::string directory = parent_directory(target);
    // An existing file's copy stays private until it carries the file's own permission bits.
    auto temp = create_temp_beside(directory, base_name(target), exists ? 0600 : 0666);
    if (temp.error == EACCES || temp.error == EPERM) return write_in_place(target, bytes);
    if (temp.error) return os_error(temp.error);

    auto fail = [&](int error) -> Result<Unit> {
        ::unlink(temp.path.c_str());
        return os_error(error);
    };
    if (exists) {
        // Keep the owner where we may (as root); otherwise the file becomes the writer's own.
        if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
            (void)::fchown(temp.fd.get(), existing.st_uid, existing.st_gid);
        if (::fchmod(temp.fd.get(), existing.st_mode & 07777) != 0) return fail(errno);
    }
    if (int error = write_all(temp.fd.get(), bytes, 0)) return fail(error);
    if (::fsync(temp.fd.get()) != 0) return fail(errno);
    if (int error = temp.fd.close()) return fail(error);
    hold_written_copy();
    if (::rename(temp.path.c_str(), target.c_str()) != 0) return fail(errno);
    sync_directory(directory);
    return nullptr;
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
        if (errno != EEXIST)
            return Error{"cannot set aside " + path + ": " + os_error(errno).message};
    }
    return Error{"cannot set aside " + path + ": too many earlier backups"};
}

} // namespace vantor::files
