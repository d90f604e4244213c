#include "recovery/store.hpp"

#include "common/file_io.hpp"
#include "common/report.hpp"
#include "common/user_dirs.hpp"
#include "vt/container.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>
#include <span>
#include <system_error>

namespace vantor::recovery {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view file_suffix = ".recovery";
constexpr std::string_view lock_suffix = ".lock";
constexpr std::string_view format_name = "vantor-recovery";
// How `files::replace_file` names its temporary file beside a recovery file: ".<id>", this, and
// six random characters.
constexpr std::string_view temporary_infix = ".recovery.vantor-save-";

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The process id keeps ids of simultaneous runs apart; the random part those of runs whose ids
// the system handed out again.
std::string fresh_instance_id() {
    std::random_device random;
    char id[40];
    std::snprintf(id, sizeof id, "%ld-%08x", static_cast<long>(::getpid()),
                  static_cast<unsigned>(random()));
    return id;
}

// Ids are names this module made: digits, letters and '-', never a path.
bool valid_id(std::string_view id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-';
    });
}

// An exclusive lock on `path` (created when missing), taken without waiting: the descriptor
// holding it, or why there is none (another live instance holds it, or `error`).
struct Locked {
    files::Fd fd;
    bool held_elsewhere = false;
    int error = 0;
};

Locked lock_file(const fs::path& path) {
    files::Fd fd = files::open_fd(path, O_RDWR | O_CREAT, 0600);
    if (!fd.valid()) return {{}, false, errno};
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        return {{}, error == EWOULDBLOCK, error};
    }
    return {std::move(fd), false, 0};
}

bool all_digits(std::string_view text, std::size_t max) {
    return !text.empty() && text.size() <= max &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A nonce no document text can be expected to hold: 16 to 64 lowercase hex digits.
bool valid_nonce(std::string_view nonce) {
    return nonce.size() >= 16 && nonce.size() <= 64 &&
           std::all_of(nonce.begin(), nonce.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

constexpr std::size_t part_id_digits = 20;

void unlink_quietly(const fs::path& path) { ::unlink(path.c_str()); }

} // namespace

Result<std::string> splice_parts(std::string_view text, std::string_view nonce,
                                 const std::map<std::string, std::string, std::less<>>& parts) {
    if (!valid_nonce(nonce)) return Error{"the recovery nonce is not 16 to 64 hex digits"};
    struct Token {
        std::size_t begin, end; // the token's quotes included
        const std::string* part;
    };
    std::vector<Token> tokens;
    std::size_t size = text.size();
    // Only whole strings count: a string's content never holds an unescaped quote, so walking
    // from string to string skips everything inside them.
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '"') continue;
        std::size_t end = at + 1;
        while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
        if (end >= text.size()) break;
        std::string_view content = text.substr(at + 1, end - at - 1);
        if (content.size() > nonce.size() && content.starts_with(nonce) &&
            content[nonce.size()] == ':') {
            std::string_view id = content.substr(nonce.size() + 1);
            if (all_digits(id, part_id_digits)) {
                auto part = parts.find(id);
                if (part == parts.end()) return Error{"unknown recovery part " + std::string(id)};
                tokens.push_back({at, end + 1, &part->second});
                size = size - (end + 1 - at) + part->second.size();
            }
        }
        at = end;
    }
    std::string out;
    out.reserve(size);
    std::size_t copied = 0;
    for (const auto& token : tokens) {
        out.append(text.substr(copied, token.begin - copied));
        out.append(*token.part);
        copied = token.end;
    }
    out.append(text.substr(copied));
    return out;
}

std::optional<fs::path> recovery_directory() {
    auto base = xdg_base("XDG_DATA_HOME", ".local/share");
    if (!base) return std::nullopt;
    return *base / app_identifier / "recovery";
}

RecoveryStore::RecoveryStore(fs::path dir, std::string instance)
    : dir_(std::move(dir)),
      instance_(instance.empty() ? fresh_instance_id() : std::move(instance)) {
    if (int error = files::make_directories(dir_.string(), 0700)) {
        unusable_ = "cannot create " + dir_.string() + ": " + files::os_error(error).message;
        return;
    }
    // The lock is taken on a file of a name no other instance looks at, then renamed into place:
    // no other instance ever finds this instance's lock file unlocked.
    fs::path temporary = dir_ / ("." + instance_ + ".lock-new");
    Locked locked = lock_file(temporary);
    if (!locked.fd.valid() || ::rename(temporary.c_str(), lock_of(instance_).c_str()) != 0) {
        int error = locked.fd.valid() ? errno : locked.error;
        unlink_quietly(temporary);
        unusable_ =
            "cannot lock " + lock_of(instance_).string() + ": " + files::os_error(error).message;
        return;
    }
    own_lock_ = std::move(locked.fd);
    remove_stale_temporaries();
}

// A run killed while it replaced its recovery file leaves the temporary copy behind. It is removed
// once no live run holds that run's lock: a live run's temporary may be one it is writing now. A
// run's lock file exists from before its first write until it ends cleanly or another run takes
// its work over, so a missing lock file means the run is gone too. The test lock is shared and
// let go at once; a live run's lock is exclusive, so it fails while that run is alive.
void RecoveryStore::remove_stale_temporaries() const {
    std::error_code error;
    for (fs::directory_iterator it(dir_, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        auto infix = name.find(temporary_infix);
        if (name.front() != '.' || infix == std::string::npos) continue;
        std::string id = name.substr(1, infix - 1);
        if (!valid_id(id) || id == instance_) continue;
        files::Fd lock = files::open_fd(lock_of(id), O_RDONLY | O_NOFOLLOW);
        bool gone = lock.valid() ? ::flock(lock.get(), LOCK_SH | LOCK_NB) == 0 : errno == ENOENT;
        if (gone) unlink_quietly(it->path());
    }
}

// Without `end_cleanly` the files stay: the next run offers them.
RecoveryStore::~RecoveryStore() = default;

fs::path RecoveryStore::file_of(const std::string& id) const {
    return dir_ / (id + std::string(file_suffix));
}

fs::path RecoveryStore::lock_of(const std::string& id) const {
    return dir_ / (id + std::string(lock_suffix));
}

Result<Unit> RecoveryStore::put_part(std::string id, std::string json) {
    if (!all_digits(id, part_id_digits)) return Error{"a recovery part's id is not a number"};
    // A string literal and nothing else, so that splicing it in keeps the document's JSON whole.
    if (json.size() < 2 || json.front() != '"' || !nlohmann::json::accept(json))
        return Error{"recovery part " + id + " is not a JSON string"};
    std::lock_guard guard(mutex_);
    if (ended_) return Error{"the application is ending"};
    parts_.insert_or_assign(std::move(id), std::move(json));
    return Unit{};
}

// Takes the listed parts out, splices them into `document` and keeps only them: the rest are
// dropped once the text is whole. On failure every part stays held. Called with the lock held.
Result<std::string> RecoveryStore::splice_held(std::string document, const PartList& parts) {
    std::map<std::string, std::string, std::less<>> used;
    for (const auto& id : parts.ids) {
        if (used.contains(id)) continue;
        auto node = parts_.extract(id);
        if (node.empty()) {
            parts_.merge(used);
            return Error{"unknown recovery part " + id};
        }
        used.insert(std::move(node));
    }
    auto whole = splice_parts(document, parts.nonce, used);
    if (!whole) {
        parts_.merge(used);
        return Error{whole.error()};
    }
    parts_ = std::move(used);
    return whole;
}

Result<std::string> RecoveryStore::whole_text(std::string document, const PartList& parts) {
    std::lock_guard guard(mutex_);
    if (ended_) return Error{"the application is ending"};
    return splice_held(std::move(document), parts);
}

Result<Unit> RecoveryStore::write(std::string document, std::optional<std::string> file_path,
                                  std::optional<PartList> parts) {
    std::lock_guard guard(mutex_);
    if (ended_) return Error{"the application is ending"};
    if (unusable_) return Error{*unusable_};
    if (parts) {
        auto whole = splice_held(std::move(document), *parts);
        if (!whole) return Error{whole.error()};
        document = std::move(whole).value();
    } else {
        parts_.clear();
    }
    nlohmann::json head = {
        {"format", format_name},
        {"saved_at", now_ms()},
        {"file_path", file_path ? nlohmann::json(*file_path) : nlohmann::json()}};
    std::string plain = head.dump();
    plain += '\n';
    plain += document;
    document = {};
    auto sealed = vt::seal_document(plain);
    if (!sealed) return Error{sealed.error()};
    plain = {};
    return files::replace_file(file_of(instance_).string(), sealed.value());
}

Result<RecoveryStore::Opened> RecoveryStore::open_file(const std::string& id) const {
    auto bytes = files::read_whole_file(file_of(id).string());
    if (!bytes) return Error{bytes.error()};
    auto text = vt::open_document(std::move(bytes).value());
    if (!text) return Error{text.error()};
    std::string& plain = text.value();
    auto newline = plain.find('\n');
    if (newline == std::string::npos) return Error{"not a recovery file"};
    auto head = nlohmann::json::parse(std::string_view(plain).substr(0, newline), nullptr, false);
    if (!head.is_object() || head.value("format", "") != format_name)
        return Error{"not a recovery file"};
    Opened opened;
    if (auto at = head.find("saved_at"); at != head.end() && at->is_number_integer())
        opened.saved_at_ms = at->get<std::int64_t>();
    else
        return Error{"not a recovery file"};
    if (auto path = head.find("file_path"); path != head.end() && path->is_string())
        opened.file_path = path->get<std::string>();
    plain.erase(0, newline + 1);
    opened.document = std::move(plain);
    return opened;
}

void RecoveryStore::set_aside(const std::string& id, std::vector<std::string>& named) {
    auto path = file_of(id).string();
    auto backup = files::set_aside(path);
    if (backup) {
        print_line(stderr, "recovery file " + path + " does not open; kept as " + backup.value());
        named.push_back(fs::path(backup.value()).filename().string());
    } else {
        print_line(stderr, "recovery file " + path + " does not open and " + backup.error());
    }
}

void RecoveryStore::release_claim(const std::string& id, bool remove_files) {
    auto claim = claims_.find(id);
    if (claim == claims_.end()) return;
    // The recovery file goes before its lock: an instance that finds the lock free then finds
    // no file either.
    if (remove_files) {
        unlink_quietly(file_of(id));
        unlink_quietly(lock_of(id));
    }
    claims_.erase(claim); // lets go of its lock
}

Result<LeftWorkList> RecoveryStore::list() {
    std::lock_guard guard(mutex_);
    LeftWorkList out;
    if (unusable_) return out;
    std::error_code error;
    std::vector<std::string> ids;
    for (fs::directory_iterator it(dir_, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.size() <= file_suffix.size() || !name.ends_with(file_suffix)) continue;
        std::string id = name.substr(0, name.size() - file_suffix.size());
        if (id == instance_) continue;
        ids.push_back(std::move(id));
    }
    if (error) return Error{"cannot list " + dir_.string() + ": " + error.message()};

    for (const auto& id : ids) {
        if (!valid_id(id)) {
            set_aside(id, out.set_aside);
            continue;
        }
        if (!claims_.contains(id)) {
            Locked locked = lock_file(lock_of(id));
            if (locked.held_elsewhere) continue; // its run is alive
            if (!locked.fd.valid()) {
                fail("cannot lock " + lock_of(id).string(), files::os_error(locked.error).message);
                continue;
            }
            claims_[id] = std::move(locked.fd);
        }
        auto opened = open_file(id);
        if (!opened) {
            if (::access(file_of(id).c_str(), F_OK) != 0) {
                // Its run ended cleanly meanwhile.
                release_claim(id, true);
                continue;
            }
            set_aside(id, out.set_aside);
            release_claim(id, true);
            continue;
        }
        out.files.push_back(LeftWork{id, opened.value().saved_at_ms, opened.value().file_path});
    }
    std::sort(out.files.begin(), out.files.end(),
              [](const LeftWork& a, const LeftWork& b) { return a.saved_at_ms > b.saved_at_ms; });
    return out;
}

Result<std::string> RecoveryStore::read(const std::string& id) {
    std::lock_guard guard(mutex_);
    if (ended_) return Error{"the application is ending"};
    if (!claims_.contains(id)) return Error{"no recovery file " + id};
    auto opened = open_file(id);
    if (!opened) return Error{opened.error()};
    if (unusable_) return Error{*unusable_};
    // Renamed, not copied: the work is in one file or the other at every moment, and each of
    // them is locked by this instance.
    if (::rename(file_of(id).c_str(), file_of(instance_).c_str()) != 0)
        return Error{"cannot take over " + file_of(id).string() + ": " +
                     files::os_error(errno).message};
    release_claim(id, true);
    return std::move(opened.value().document);
}

Result<Unit> RecoveryStore::discard(const std::optional<std::string>& id) {
    std::lock_guard guard(mutex_);
    if (id) {
        if (!claims_.contains(*id)) return Error{"no recovery file " + *id};
        release_claim(*id, true);
        return Unit{};
    }
    if (::unlink(file_of(instance_).c_str()) != 0 && errno != ENOENT) return files::os_error(errno);
    return Unit{};
}

void RecoveryStore::end_cleanly() {
    std::lock_guard guard(mutex_);
    ended_ = true;
    parts_.clear();
    if (!own_lock_.valid()) return;
    unlink_quietly(file_of(instance_));
    unlink_quietly(lock_of(instance_));
    own_lock_ = files::Fd();
}

} // namespace vantor::recovery
