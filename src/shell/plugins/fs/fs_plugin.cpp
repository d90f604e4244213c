/*
 * Serves the page's read-only file operations on the blocking pool. Each operation takes the
 * `path` argument, resolves it physically and checks it against the shared FsScope. It then opens
 * the resolved path without following links and confirms through /proc/self/fd that the descriptor
 * names the checked path before reading. mkdir is checked with the scope's narrower create rule
 * instead. Line-by-line reading answers an id; each next-line call takes the reader out of the
 * map, reads one line without the lock, and puts it back only if the file has not ended or failed.
 */
#include "shell/plugins/fs/fs_plugin.hpp"

#include "common/answer.hpp"
#include "common/file_io.hpp"
#include "shell/fs_path.hpp"
#include "shell/plugin_args.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <utility>

namespace vantor::shell {

namespace {

using nlohmann::json;

// open_lines refuses once 64 readers are held. A reader leaves the map only after next_line
// reaches the end or a read error.
constexpr std::size_t max_open_line_readers = 64;

// "<what> <path>: <the text of errno>".
Error errno_error(std::string_view what, const std::string& path) {
    // errno is read here, so this must be called right after the failing system call, before
    // anything else can change it.
    return files::path_error(what, path, files::os_error(errno).message);
}

using files::Fd;

// Opens the already resolved and checked `resolved` and makes sure the descriptor really is that
// file: a component replaced by a link after the check would lead elsewhere.
Result<Fd> open_checked(const std::string& resolved, const std::string& shown, bool directory) {
    // O_NOFOLLOW refuses a last component that is a link. O_NONBLOCK keeps opening a FIFO from
    // waiting for a writer. O_DIRECTORY makes a directory open fail on anything else.
    int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (directory ? O_DIRECTORY : 0);
    Fd fd(::open(resolved.c_str(), flags));
    if (fd.get() < 0) return errno_error("cannot open", shown);
    char actual[PATH_MAX];
    std::string link = "/proc/self/fd/" + std::to_string(fd.get());
    // The kernel's name for the open descriptor must equal the checked path; a component swapped
    // between resolving and opening shows up as a difference. The comparison is made when readlink
    // succeeds.
    ssize_t n = ::readlink(link.c_str(), actual, sizeof actual - 1);
    if (n >= 0 && std::string_view(actual, static_cast<std::size_t>(n)) != resolved)
        return Error{"cannot open " + shown + ": it changed while being opened"};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return errno_error("cannot open", shown);
    // Devices, FIFOs and sockets are refused for file reads; directory opens were already limited
    // by O_DIRECTORY.
    if (!directory && !S_ISREG(info.st_mode))
        return Error{"cannot read " + shown + ": not a regular file"};
    // Regular files never block; the flag only kept a FIFO from hanging the open.
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Buffer is a byte vector or a std::string, so the binary and the text reads share this. The error
// names the page's path, not the resolved one.
template <class Buffer> Result<Buffer> read_all(int fd, const std::string& shown) {
    Buffer content;
    if (int error = files::read_to_end(fd, content))
        return Error{"cannot read " + shown + ": " + files::os_error(error).message};
    return content;
}

// `path` resolved, when the page may read what it leads to.
Result<std::string> readable(const FsScope& scope, const std::string& path) {
    // A failure to resolve is passed on unchanged. A withheld file can lie inside a granted
    // directory, so once may_read refuses, the withheld case is tested first to give the more
    // precise reason.
    auto resolved = resolve_physical(path);
    if (!resolved) return resolved;
    if (scope.may_read(resolved.value())) return resolved;
    if (scope.is_withheld(resolved.value()))
        return Error{"access to " + path + " is not allowed: it holds the application's settings"};
    return Error{"access to " + path +
                 " is not allowed: it is outside the application's directories and the files "
                 "picked in dialogs"};
}

} // namespace

Result<std::vector<std::uint8_t>> read_file_in_scope(const FsScope& scope,
                                                     const std::string& path) {
    auto resolved = readable(scope, path);
    if (!resolved) return Error{resolved.error()};
    auto fd = open_checked(resolved.value(), path, false);
    if (!fd) return Error{fd.error()};
    return read_all<std::vector<std::uint8_t>>(fd.value().get(), path);
}

struct FsPlugin::LineReader {
    // Owns the FILE and getline's buffer. fclose also closes the descriptor that fdopen took over,
    // and copying is deleted so neither is freed twice.
    explicit LineReader(FILE* f) : file(f) {}
    ~LineReader() {
        std::free(line);
        std::fclose(file);
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    FILE* file;
    char* line = nullptr;
    std::size_t capacity = 0;
};

FsPlugin::FsPlugin(std::shared_ptr<FsScope> scope) : scope_(std::move(scope)) {}

FsPlugin::~FsPlugin() = default;

void FsPlugin::attach(ShellServices& services) {
    // The five directories are stored as given; the scope resolves them at each check.
    scope_->set_app_dirs({services.config_dir(), services.data_dir(), services.local_data_dir(),
                          services.cache_dir(), services.log_dir()});
}

std::vector<Operation> FsPlugin::operations() {
    constexpr auto pool = RunsOn::pool;
    return {
        {"exists", pool,
         on_path([this](const std::string& path, const json&) { return exists(path); })},
        {"mkdir", pool, on_path([this](const std::string& path, const json& args) -> Result<json> {
             auto recursive = bool_arg(args, "recursive", false);
             // A failure from bool_arg is answered as is.
             if (!recursive) return Error{recursive.error()};
             return mkdir(path, recursive.value());
         })},
        {"read_dir", pool,
         on_path([this](const std::string& path, const json&) { return read_dir(path); })},
        {"read_file", pool,
         on_path([this](const std::string& path, const json&) { return read_file(path, false); })},
        {"read_text_file", pool,
         on_path([this](const std::string& path, const json&) { return read_file(path, true); })},
        {"read_text_file_lines", pool,
         on_path([this](const std::string& path, const json&) { return open_lines(path); })},
        {"read_text_file_lines_next", pool,
         answer_with([this](const json& args) { return next_line(args); })},
    };
}

OperationHandler
FsPlugin::on_path(std::function<Result<json>(const std::string&, const json&)> operation) {
    return answer_with([operation = std::move(operation)](const json& args) -> Result<json> {
        auto path = string_arg(args, "path");
        if (!path) return Error{path.error()};
        return operation(path.value(), args);
    });
}

Result<std::string> FsPlugin::readable(const std::string& path) const {
    return shell::readable(*scope_, path);
}

Result<json> FsPlugin::exists(const std::string& path) const {
    auto resolved = readable(path);
    if (!resolved) return Error{resolved.error()};
    struct stat info {};
    // stat follows links, but only after the resolved path was found readable.
    if (::stat(resolved.value().c_str(), &info) == 0) return json(true);
    // ENOENT or ENOTDIR mean no such entry, answered as false. Any other failure, such as EACCES,
    // is answered as an error.
    if (errno == ENOENT || errno == ENOTDIR) return json(false);
    return errno_error("cannot look at", path);
}

// The read scope is not used here. may_create_dir allows only an application directory itself or
// its direct child; for example, with /home/u/.config/app allowed, /home/u/.config/app/logs passes
// but /home/u/.config/app/logs/old does not.
Result<json> FsPlugin::mkdir(const std::string& path, bool recursive) const {
    auto resolved = resolve_physical(path);
    if (!resolved) return Error{resolved.error()};
    const std::string& target = resolved.value();
    if (!scope_->may_create_dir(target))
        return Error{"creating " + path +
                     " is not allowed: directories may only be made at the top of the "
                     "application's own directories"};
    if (!recursive) {
        if (::mkdir(target.c_str(), 0755) != 0) return errno_error("cannot create directory", path);
        return json(nullptr);
    }
    // The application's directory itself may be missing, and the folders above it.
    std::string failed;
    // make_directories reports the directory it stopped at. When that is the target itself, the
    // page's own path is shown instead of the resolved one.
    if (int error = files::make_directories(target, 0755, &failed))
        return files::path_error("cannot create directory", failed == target ? path : failed,
                                 files::os_error(error).message);
    return json(nullptr);
}

Result<json> FsPlugin::read_dir(const std::string& path) const {
    auto resolved = readable(path);
    if (!resolved) return Error{resolved.error()};
    auto fd = open_checked(resolved.value(), path, true);
    if (!fd) return Error{fd.error()};
    int dir_fd = fd.value().get();
    // The descriptor is released only after fdopendir succeeded; on failure the Fd still closes
    // it.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(dir_fd), ::closedir);
    if (!dir) return errno_error("cannot read directory", path);
    fd.value().release(); // the DIR owns it now
    std::vector<json> entries;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW reports a link as a link, not as what it points to. An entry whose
        // fstatat fails, for example because it vanished during the listing, gets all three flags
        // false.
        bool known = ::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0;
        entries.push_back(json{{"name", name},
                               {"isFile", known && S_ISREG(info.st_mode)},
                               {"isDirectory", known && S_ISDIR(info.st_mode)},
                               {"isSymlink", known && S_ISLNK(info.st_mode)}});
    }
    // readdir's order is not fixed, so names are sorted bytewise for a stable answer. For example,
    // "B" comes before "a".
    std::sort(entries.begin(), entries.end(), [](const json& a, const json& b) {
        return a["name"].get_ref<const std::string&>() < b["name"].get_ref<const std::string&>();
    });
    return json(std::move(entries));
}

Result<json> FsPlugin::read_file(const std::string& path, bool as_text) const {
    if (!as_text) {
        // Bytes: the bulk path hands them to the page as they are, the message path as base64.
        auto bytes = read_file_in_scope(*scope_, path);
        if (!bytes) return Error{bytes.error()};
        return bytes_answer(std::move(bytes).value());
    }
    auto resolved = readable(path);
    if (!resolved) return Error{resolved.error()};
    auto fd = open_checked(resolved.value(), path, false);
    if (!fd) return Error{fd.error()};
    auto content = read_all<std::string>(fd.value().get(), path);
    if (!content) return Error{content.error()};
    return json(std::move(content.value()));
}

Result<json> FsPlugin::open_lines(const std::string& path) {
    auto resolved = readable(path);
    if (!resolved) return Error{resolved.error()};
    auto fd = open_checked(resolved.value(), path, false);
    if (!fd) return Error{fd.error()};
    // The lock is taken only after opening, so the pool's file opens do not wait on each other. A
    // refusal at the cap still closes the descriptor through the Fd.
    std::lock_guard lock(readers_mutex_);
    if (readers_.size() >= max_open_line_readers)
        return Error{"too many files are being read line by line; read them to the end first"};
    // fdopen takes over the descriptor only when it succeeds, so the release follows the null
    // check.
    FILE* file = ::fdopen(fd.value().get(), "r");
    if (!file) return errno_error("cannot read", path);
    fd.value().release();
    // Ids start at 1 and are never reused, so a stale id finds nothing rather than another file.
    std::uint64_t id = next_reader_id_++;
    readers_.emplace(id, std::make_unique<LineReader>(file));
    return json{{"id", id}};
}

Result<json> FsPlugin::next_line(const json& args) {
    const json& id_arg = member(args, "id");
    if (!id_arg.is_number_unsigned())
        return Error{"`id` must be the number that read_text_file_lines answered"};
    auto id = id_arg.get<std::uint64_t>();
    std::unique_ptr<LineReader> reader;
    {
        std::lock_guard lock(readers_mutex_);
        auto it = readers_.find(id);
        if (it == readers_.end())
            return Error{"no file is being read line by line under id " + std::to_string(id)};
        // The reader leaves the map for the duration of the read, so getline runs without the
        // lock. A concurrent call with the same id meanwhile gets the "no file" error instead of
        // sharing the FILE.
        reader = std::move(it->second);
        readers_.erase(it);
    }
    // errno is cleared so that, after getline fails, a nonzero errno together with no end-of-file
    // flag marks a read error rather than the end.
    errno = 0;
    ssize_t n = ::getline(&reader->line, &reader->capacity, reader->file);
    if (n < 0) {
        // In both failure branches the reader is not put back, so it is closed when `reader` goes
        // out of scope.
        if (errno != 0 && !std::feof(reader->file))
            return Error{std::string("cannot read on: ") + std::strerror(errno)};
        return json{{"line", nullptr}, {"done", true}}; // finished: the reader closes here
    }
    std::string_view line(reader->line, static_cast<std::size_t>(n));
    // One "\n" and then one "\r" are stripped, so "a\r\n" gives "a". A last line without a newline
    // is kept whole.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The answer copies the line before the reader goes back, because once reinserted another call
    // may overwrite the buffer `line` points into.
    json answer{{"line", line}, {"done", false}};
    std::lock_guard lock(readers_mutex_);
    readers_.emplace(id, std::move(reader));
    return answer;
}

} // namespace vantor::shell
