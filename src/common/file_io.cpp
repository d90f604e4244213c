#include "common/file_io.hpp"

#include "common/save_hold.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <deque>
#include <limits.h>
#include <system_error>

namespace vantor::files {

Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

int Fd::close() {
    int rc = ::close(std::exchange(fd_, -1));
    return rc == 0 ? 0 : errno;
}

Fd open_fd(const std::string& path, int flags, mode_t mode) {
    return Fd(::open(path.c_str(), flags | O_CLOEXEC, mode));
}

Error os_error(int code) { return Error{std::generic_category().message(code)}; }

Error path_error(std::string_view what, std::string_view path, std::string_view reason) {
    std::string message(what);
    message += ' ';
    message += path;
    message += ": ";
    message += reason;
    return Error{std::move(message)};
}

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

Result<std::optional<std::string>> read_if_exists(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT) return std::optional<std::string>{};
        return path_error("cannot read", path, os_error(errno).message);
    }
    std::string content;
    if (int error = read_to_end(fd.get(), content))
        return path_error("cannot read", path, os_error(error).message);
    return std::optional<std::string>{std::move(content)};
}

std::vector<std::string_view> segments(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) out.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return out;
}

std::string parent_directory(std::string_view path) {
    auto strip_trailing_slashes = [](std::string_view p) {
        while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
        return p;
    };
    if (path.empty()) return ".";
    path = strip_trailing_slashes(path);
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    std::string_view dir = strip_trailing_slashes(path.substr(0, slash));
    if (dir.empty()) return "/";
    return std::string(dir);
}

bool is_directory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int make_directories(const std::string& dir, mode_t mode, std::string* failed) {
    // From the top down, so that each level is made (or found) before the one below it.
    std::vector<std::string> chain;
    for (std::string level = dir; !level.empty() && level != "." && level != "/";) {
        chain.push_back(level);
        std::string above = parent_directory(level);
        if (above == level) break;
        level = std::move(above);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (::mkdir(it->c_str(), mode) == 0) continue;
        int error = errno;
        if (error == EEXIST && is_directory(*it)) continue;
        if (failed) *failed = *it;
        return error;
    }
    return 0;
}

namespace {

constexpr int max_links = 40; // the kernel's own limit for one lookup

std::deque<std::string> split(std::string_view path) {
    auto parts = segments(path);
    return {parts.begin(), parts.end()};
}

std::string child_of(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

} // namespace

RealPath real_path(std::string_view absolute) {
    std::deque<std::string> pending = split(absolute);
    std::string resolved = "/";
    bool missing = false; // below a missing component nothing can be a link
    int links = 0;
    while (!pending.empty()) {
        std::string segment = std::move(pending.front());
        pending.pop_front();
        if (segment == ".") continue;
        if (segment == "..") {
            resolved = parent_directory(resolved);
            struct stat info {};
            if (missing) missing = ::lstat(resolved.c_str(), &info) != 0;
            continue;
        }
        std::string candidate = child_of(resolved, segment);
        if (missing) {
            resolved = std::move(candidate);
            continue;
        }
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) return {{}, errno};
            missing = true;
            resolved = std::move(candidate);
            continue;
        }
        if (!S_ISLNK(info.st_mode)) {
            resolved = std::move(candidate);
            continue;
        }
        if (++links > max_links) return {{}, ELOOP};
        char target[PATH_MAX];
        ssize_t n = ::readlink(candidate.c_str(), target, sizeof target - 1);
        if (n < 0) return {{}, errno};
        std::string_view link(target, static_cast<std::size_t>(n));
        auto link_parts = split(link);
        pending.insert(pending.begin(), link_parts.begin(), link_parts.end());
        if (!link.empty() && link.front() == '/') resolved = "/";
    }
    return {std::move(resolved), 0};
}

Result<std::string> resolve_physical(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return Error{"the path contains a NUL byte"};
    if (path.empty() || path.front() != '/')
        return Error{"the path must be absolute: " + std::string(path)};
    auto real = real_path(path);
    if (real.error == ELOOP)
        return Error{"too many levels of symbolic links in " + std::string(path)};
    if (real.error) return path_error("cannot resolve", path, os_error(real.error).message);
    return std::move(real.path);
}

Result<Unit> replace_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    return replace_file_streamed(path, [bytes](const ByteSink& sink) { return sink(bytes); });
}

namespace {

// The whole content in memory, for the targets written in place.
Result<Unit> write_produced_in_place(const std::string& path,
                                     const std::function<Result<Unit>(const ByteSink&)>& produce) {
    std::vector<std::uint8_t> bytes;
    auto made = produce([&bytes](std::span<const std::uint8_t> piece) -> Result<Unit> {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
        return nullptr;
    });
    if (!made) return made;
    return write_in_place(path, bytes);
}

} // namespace

Result<Unit> replace_file_streamed(const std::string& path,
                                   const std::function<Result<Unit>(const ByteSink&)>& produce) {
    // A name with a trailing slash can only be a directory: the operating system says so.
    if (path.empty() || path.back() == '/') return write_produced_in_place(path, produce);
    // A symbolic link is replaced where it points, so the path is resolved first.
    std::string absolute = path;
    if (path.front() != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return os_error(errno);
        absolute = child_of(cwd, path);
    }
    auto resolved = real_path(absolute);
    if (resolved.error) return os_error(resolved.error);
    const std::string& target = resolved.path;

    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return write_produced_in_place(target, produce);
    // Renaming needs only the directory's permission; it must not replace a file that the
    // writer could not have written directly (read-only, another user's, immutable).
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return os_error(errno);

    const std::string directory = parent_directory(target);
    // An existing file's copy stays private until it carries the file's own permission bits.
    auto temp = create_temp_beside(directory, base_name(target), exists ? 0600 : 0666);
    if (temp.error == EACCES || temp.error == EPERM)
        return write_produced_in_place(target, produce);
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
    off_t written = 0;
    auto made = produce([&](std::span<const std::uint8_t> piece) -> Result<Unit> {
        if (int error = write_all(temp.fd.get(), piece, written)) return os_error(error);
        // Start the piece's write-back now, without waiting for it.
        (void)::sync_file_range(temp.fd.get(), written, static_cast<off_t>(piece.size()),
                                SYNC_FILE_RANGE_WRITE);
        written += static_cast<off_t>(piece.size());
        return nullptr;
    });
    if (!made) {
        ::unlink(temp.path.c_str());
        return made;
    }
    if (::fsync(temp.fd.get()) != 0) return fail(errno);
    if (int error = temp.fd.close()) return fail(error);
    hold_written_copy();
    if (::rename(temp.path.c_str(), target.c_str()) != 0) return fail(errno);
    sync_directory(directory);
    return nullptr;
}

Result<Unit> write_atomically(const std::string& path, std::string_view bytes) {
    if (int error = make_directories(parent_directory(path), 0700))
        return path_error("cannot write", path, os_error(error).message);
    std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      bytes.size());
    auto written = replace_file(path, raw);
    if (!written) return path_error("cannot write", path, written.error());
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
        if (errno != EEXIST)
            return Error{"cannot set aside " + path + ": " + os_error(errno).message};
    }
    return Error{"cannot set aside " + path + ": too many earlier backups"};
}

} // namespace vantor::files
