/*
 * Turns page requests for file pickers and message boxes into typed requests, hands them to the
 * presenter and shapes its answers into JSON. The parse functions validate every argument before
 * any dialog opens. The handlers from `file_dialog` and `message_box` reply from the presenter's
 * callback. Picked paths are granted in the file-system scope before the reply. A save answer may
 * first get the filters' single extension appended, and then a replace question of its own when a
 * file already exists under the new name.
 */
#include "shell/plugins/dialog/dialog_plugin.hpp"

#include "common/report.hpp"
#include "shell/plugin_args.hpp"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace vantor::shell {

namespace {

using nlohmann::json;

Result<std::vector<FileFilter>> parse_filters(const json& value) {
    std::vector<FileFilter> filters;
    // Absent or null filters give an empty filter list rather than an error.
    if (value.is_null()) return filters;
    const char* shape = "`filters` must be a list of {name, extensions}";
    if (!value.is_array()) return Error{shape};
    for (const auto& item : value) {
        auto name = string_arg(item, "name");
        auto extensions = string_list_arg(item, "extensions");
        // A malformed entry gets the general shape message instead of the inner reader's error
        // text.
        if (!name || !extensions) return Error{shape};
        FileFilter filter{name.value(), {}};
        for (auto ext : extensions.value()) {
            // Exactly one leading dot is removed, so ".vt" and "vt" give the same filter.
            if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
            // An extension that is empty after that step, such as "." alone, or that contains '/'
            // is refused.
            if (ext.empty() || ext.find('/') != std::string::npos)
                return Error{"a filter extension must be a name such as \"vt\" or \"*\""};
            filter.extensions.push_back(std::move(ext));
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

// Re-wraps the error of a failed result so it can be returned from a function whose Result holds a
// different type.
template <class T> Error first_error(const Result<T>& r) { return Error{r.error()}; }

// What the user picked is theirs to read from now on.
void grant(FsScope& scope, const FileDialogRequest& request,
           const std::vector<std::string>& paths) {
    // The kind comes from the request, not from each path, so an open-folder request grants every
    // picked path as a directory.
    auto kind = request.directory ? ScopeEntry::Kind::directory : ScopeEntry::Kind::file;
    for (const auto& path : paths) {
        auto granted = scope.allow_picked(path, kind, request.recursive);
        // A grant that fails goes to `fail` together with the path and the scope's error.
        if (!granted) fail("could not grant access to the picked " + path, granted.error());
    }
}

// The one extension a save dialog's filters offer ("vt"), if they offer exactly one.
std::optional<std::string> only_extension(const std::vector<FileFilter>& filters) {
    std::optional<std::string> only;
    for (const auto& filter : filters)
        for (const auto& ext : filter.extensions) {
            // Any "*", or a second extension that differs, means there is no single extension. The
            // same extension repeated across filters still counts as one: filters offering "vt"
            // and "vt" give "vt".
            if (ext == "*" || (only && *only != ext)) return std::nullopt;
            only = ext;
        }
    return only;
}

bool ends_with_extension(const std::string& path, const std::string& ext) {
    std::string suffix = "." + ext;
    // The path must be longer than the suffix. So a bare ".vt" (3 characters against 3) does not
    // count as having the extension, and `with_save_extension` turns it into ".vt.vt".
    if (path.size() <= suffix.size()) return false;
    // Lowering is ASCII-only, so "Site.VT" already ends with "vt"; all other bytes are compared as
    // they are.
    auto lower = [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    };
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (lower(path[path.size() - suffix.size() + i]) != lower(suffix[i])) return false;
    return true;
}

bool path_exists(const std::string& path) {
    struct stat info {};
    // This uses lstat, so a dangling symbolic link at the name also counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

std::string with_save_extension(const std::string& path, const std::vector<FileFilter>& filters) {
    auto ext = only_extension(filters);
    // For example, "site" with filters offering only "vt" gives "site.vt", while "site.VT" is
    // returned unchanged.
    if (!ext || ends_with_extension(path, *ext)) return path;
    return path + "." + *ext;
}

Result<FileDialogRequest> parse_file_dialog(FileDialogRequest::Kind kind, const json& args) {
    FileDialogRequest request;
    request.kind = kind;
    // The three open-only flags are read only for open. A save request leaves them false even when
    // the page sends them.
    if (kind == FileDialogRequest::Kind::open) {
        auto multiple = bool_arg(args, "multiple", false);
        if (!multiple) return first_error(multiple);
        auto directory = bool_arg(args, "directory", false);
        if (!directory) return first_error(directory);
        auto recursive = bool_arg(args, "recursive", false);
        if (!recursive) return first_error(recursive);
        request.multiple = multiple.value();
        request.directory = directory.value();
        request.recursive = recursive.value();
    }
    // Arguments are checked in a fixed order, and the first bad one is the error returned.
    auto filters = parse_filters(member(args, "filters"));
    if (!filters) return first_error(filters);
    request.filters = std::move(filters.value());
    auto default_path = optional_string_arg(args, "defaultPath");
    if (!default_path) return first_error(default_path);
    request.default_path = default_path.value();
    auto title = optional_string_arg(args, "title");
    if (!title) return first_error(title);
    request.title = title.value();
    return request;
}

Result<MessageBoxRequest> parse_message_box(MessageBoxRequest::Kind kind, const json& args) {
    MessageBoxRequest request;
    request.kind = kind;
    auto message = string_arg(args, "message");
    if (!message) return first_error(message);
    request.message = message.value();
    auto title = optional_string_arg(args, "title");
    if (!title) return first_error(title);
    request.title = title.value();
    auto level = optional_string_arg(args, "kind");
    if (!level) return first_error(level);
    // When `kind` is absent the level stays at its default, "info".
    if (level.value()) {
        const std::string& l = *level.value();
        if (l != "info" && l != "warning" && l != "error")
            return Error{"`kind` must be \"info\", \"warning\" or \"error\""};
        request.level = l;
    }
    auto ok_label = optional_string_arg(args, "okLabel");
    if (!ok_label) return first_error(ok_label);
    request.ok_label = ok_label.value();
    // `cancelLabel` is read only for kinds that have a second button; a plain message ignores it.
    if (kind != MessageBoxRequest::Kind::message) {
        auto cancel_label = optional_string_arg(args, "cancelLabel");
        if (!cancel_label) return first_error(cancel_label);
        request.cancel_label = cancel_label.value();
    }
    return request;
}

std::vector<Operation> DialogPlugin::operations() {
    using File = FileDialogRequest::Kind;
    using Box = MessageBoxRequest::Kind;
    return {
        {"open", RunsOn::ui, file_dialog(File::open)},
        {"save", RunsOn::ui, file_dialog(File::save)},
        {"message", RunsOn::ui, message_box(Box::message)},
        {"ask", RunsOn::ui, message_box(Box::ask)},
        {"confirm", RunsOn::ui, message_box(Box::confirm)},
    };
}

OperationHandler DialogPlugin::file_dialog(FileDialogRequest::Kind kind) {
    return [this, kind](const json& args, Responder respond) {
        auto request = parse_file_dialog(kind, args);
        if (!request) return respond(Error{request.error()});
        // The request is moved to the heap so the callback, which may run after this handler
        // returns, still sees its kind, flags and filters.
        auto shared = std::make_shared<FileDialogRequest>(std::move(request.value()));
        // The callback captures copies of the presenter and scope shared pointers rather than
        // `this`, which keeps both alive until it runs.
        presenter_->pick(*shared, [presenter = presenter_, scope = scope_, shared,
                                   respond](Result<std::vector<std::string>> picked) {
            if (!picked) return respond(Error{picked.error()});
            auto paths = std::move(picked).value();
            if (shared->kind == FileDialogRequest::Kind::save && !paths.empty()) {
                // The chooser confirmed replacing the name as typed; the file written is the
                // name with its extension, so that one is asked about here.
                std::string typed = paths.front();
                std::string named = with_save_extension(typed, shared->filters);
                // The question is asked only when an extension was actually appended and something
                // already exists under the longer name.
                if (named != typed && path_exists(named)) {
                    MessageBoxRequest question;
                    question.kind = MessageBoxRequest::Kind::replace;
                    question.level = "warning";
                    question.message = std::filesystem::path(named).filename().string();
                    // This branch replies from the question's callback and skips the grant below.
                    // Declining the replacement replies null, just as a cancel would.
                    return presenter->show(question,
                                           [scope, shared, named, respond](Result<bool> replace) {
                                               if (!replace) return respond(Error{replace.error()});
                                               if (!replace.value()) return respond(json(nullptr));
                                               grant(*scope, *shared, {named});
                                               respond(json(named));
                                           });
                }
                // When no question was needed, the extended name replaces the typed one before the
                // grant.
                paths.front() = named;
            }
            grant(*scope, *shared, paths);
            // An empty list means the picker was cancelled and is answered with null; the grant
            // just above did nothing in that case.
            if (paths.empty()) return respond(json(nullptr));
            // A multiple open replies with an array, even when only one path was picked. Every
            // other request replies with the first path as a string.
            if (shared->multiple) return respond(json(paths));
            respond(json(paths.front()));
        });
    };
}

OperationHandler DialogPlugin::message_box(MessageBoxRequest::Kind kind) {
    return [this, kind](const json& args, Responder respond) {
        auto request = parse_message_box(kind, args);
        if (!request) return respond(Error{request.error()});
        presenter_->show(request.value(), [kind, respond](Result<bool> answer) {
            if (!answer) return respond(Error{answer.error()});
            // A plain message replies null whichever button closed it; ask and confirm reply with
            // the boolean.
            if (kind == MessageBoxRequest::Kind::message) return respond(json(nullptr));
            respond(json(answer.value()));
        });
    };
}

} // namespace vantor::shell
