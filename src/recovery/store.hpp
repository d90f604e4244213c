// Recovery files: the unsaved work of each running instance, kept where the host chooses so that
// a killed or crashed run loses at most a few seconds of it.
//
// Each instance owns `<id>.recovery` and `<id>.lock` in one directory. It holds an exclusive
// lock on its lock file for as long as it runs, so a recovery file whose lock nobody holds was
// left by a run that did not end cleanly. A recovery file is sealed like a project file; inside,
// one line of JSON (when it was written, the project's file path) precedes the document's text.
// Every operation blocks on file I/O and cryptography: run them off the UI thread.
//
// Long strings of a document (pictures as data URLs) reach the store once, as parts: the page
// writes a small JSON text in which each of them is a string token "<nonce>:<part id>", and the
// store splices the part's JSON encoding back in, so the file holds the document's whole text.
#pragma once

#include "common/file_io.hpp"
#include "common/result.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::recovery {

// Work that a run left behind, as the page is told of it.
struct LeftWork {
    std::string id;                       // names it in `read` and `discard`
    std::int64_t saved_at_ms = 0;         // when it was written, milliseconds since the epoch
    std::optional<std::string> file_path; // the project's file, none for a never-saved project
};

// The parts a write's text refers to: its nonce (hex), and the ids of every part it uses.
struct PartList {
    std::string nonce;
    std::vector<std::string> ids;
};

// `text` with each string token "<nonce>:<id>" (a whole JSON string, not part of one) replaced by
// `parts.at(id)`, the part's JSON encoding; an id not in `parts` fails the splice.
Result<std::string> splice_parts(std::string_view text, std::string_view nonce,
                                 const std::map<std::string, std::string, std::less<>>& parts);

struct LeftWorkList {
    std::vector<LeftWork> files;        // newest first
    std::vector<std::string> set_aside; // damaged or foreign files renamed aside by this call
};

class RecoveryStore {
  public:
    // `dir` is created when missing. `instance` names this run's files (a fresh id by default).
    // Temporary files that writes of runs now gone left behind (killed half way) are removed.
    explicit RecoveryStore(std::filesystem::path dir, std::string instance = {});
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    // Replaces this instance's recovery file atomically with `document` and `file_path`. With
    // `parts`, `document` refers to held parts (see `splice_parts`); every listed id must be held.
    // Parts the written file does not use are dropped once it is written.
    Result<Unit> write(std::string document, std::optional<std::string> file_path,
                       std::optional<PartList> parts = {});

    // Holds `json`, the JSON encoding of one long string (a JSON string literal), as part `id`
    // (digits) for the writes that follow.
    Result<Unit> put_part(std::string id, std::string json);

    // `document` with the listed parts spliced in, for a file written elsewhere (a project file):
    // the same text and the same dropping of unlisted parts as `write`, without writing anything.
    Result<std::string> whole_text(std::string document, const PartList& parts);

    // The files left by runs that are gone. Each listed file is claimed: no other instance lists
    // it while this one runs. A file that does not open (damaged, sealed under another key, not a
    // recovery file) is renamed to `<name>.corrupt-<date>-<time>` and named once in `set_aside`.
    Result<LeftWorkList> list();

    // The document of a listed file, which becomes this instance's own recovery file: it stays
    // until this instance discards it or ends cleanly.
    Result<std::string> read(const std::string& id);

    // Removes a listed file (`id`), or this instance's own one (no id).
    Result<Unit> discard(const std::optional<std::string>& id);

    // A clean exit: removes this instance's files; later writes are refused.
    void end_cleanly();

    const std::string& instance() const { return instance_; }

  private:
    struct Opened {
        std::int64_t saved_at_ms = 0;
        std::optional<std::string> file_path;
        std::string document;
    };

    std::filesystem::path file_of(const std::string& id) const;
    std::filesystem::path lock_of(const std::string& id) const;
    Result<Opened> open_file(const std::string& id) const;
    void set_aside(const std::string& id, std::vector<std::string>& named);
    void release_claim(const std::string& id, bool remove_files);
    void remove_stale_temporaries() const;
    Result<std::string> splice_held(std::string document, const PartList& parts);

    std::filesystem::path dir_;
    std::string instance_;
    std::mutex mutex_;
    files::Fd own_lock_;
    std::optional<std::string> unusable_; // why nothing can be written, when so
    bool ended_ = false;
    std::map<std::string, files::Fd> claims_; // listed files of other runs, by id: their locks
    std::map<std::string, std::string, std::less<>>
        parts_; // held parts by id: JSON string literals
};

// $XDG_DATA_HOME/com.vantor.app/recovery, else $HOME/.local/share/com.vantor.app/recovery.
std::optional<std::filesystem::path> recovery_directory();

} // namespace vantor::recovery
