// Native file choosers and message boxes, and the page's alert and confirm shown as message
// boxes. Every dialog is modal to the window and answers asynchronously: the UI thread never
// waits in a nested loop.
#include "shell/gobject_ptr.hpp"
#include "shell/main_thread.hpp"
#include "shell/native_plugins.hpp"
#include "shell/shell.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace vantor::shell {

namespace {

using nlohmann::json;

// A glob that matches the extension in any letter case ("vt" → "*.[vV][tT]").
std::string extension_pattern(const std::string& ext) {
    // A lone "*" matches every file, so no extension is added.
    if (ext == "*") return "*";
    std::string pattern = "*.";
    for (char c : ext) {
        char lower = g_ascii_tolower(c), upper = g_ascii_toupper(c);
        // Letters become case-pairs; glob metacharacters are bracketed to be literal, so "a*"
        // gives "*.[aA][*]" and "7z" gives "*.7[zZ]".
        if (lower != upper)
            pattern += std::string("[") + lower + upper + "]";
        else if (c == '*' || c == '?' || c == '[' || c == '\\')
            pattern += std::string("[") + c + "]";
        else
            pattern += c;
    }
    return pattern;
}

bool is_directory(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR); }

// GTK's own translations of the usual button texts.
const char* gtk_text(const char* text) { return g_dgettext("gtk30", text); }

// The labels and response codes of a box's buttons; cancel stays empty for single-button kinds.
struct Buttons {
    std::string ok;
    std::optional<std::string> cancel;
    int ok_response = GTK_RESPONSE_OK;
    int cancel_response = GTK_RESPONSE_CANCEL;
};

Buttons buttons_for(const MessageBoxRequest& request) {
    using Kind = MessageBoxRequest::Kind;
    Buttons b;
    switch (request.kind) {
    case Kind::message:
    case Kind::page_alert:
        // A caller's label wins over GTK's translated default.
        b.ok = request.ok_label.value_or(gtk_text("_OK"));
        break;
    case Kind::ask:
        b.ok = request.ok_label.value_or(gtk_text("_Yes"));
        b.cancel = request.cancel_label.value_or(gtk_text("_No"));
        // Yes and No keep their own response codes, so only response_from and on_box_response
        // interpret them, through ok_response.
        b.ok_response = GTK_RESPONSE_YES;
        b.cancel_response = GTK_RESPONSE_NO;
        break;
    case Kind::confirm:
    case Kind::page_confirm:
        b.ok = request.ok_label.value_or(gtk_text("_OK"));
        b.cancel = request.cancel_label.value_or(gtk_text("_Cancel"));
        break;
    }
    return b;
}

GtkMessageType message_type(const MessageBoxRequest& request) {
    // The level outranks the kind: an ask with level "error" shows the error icon, not the
    // question one.
    if (request.level == "error") return GTK_MESSAGE_ERROR;
    if (request.level == "warning") return GTK_MESSAGE_WARNING;
    if (request.kind == MessageBoxRequest::Kind::ask ||
        request.kind == MessageBoxRequest::Kind::confirm ||
        request.kind == MessageBoxRequest::Kind::page_confirm)
        return GTK_MESSAGE_QUESTION;
    return GTK_MESSAGE_INFO;
}

// Catches exceptions from the callback so none unwinds through GLib's C signal code.
template <class Done, class Value> void answer(Done& done, Value value) {
    try {
        done(std::move(value));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dialog answer failed: %s\n", e.what());
    }
}

// Frees the data of a signal handler when the handler goes.
template <class T> void drop(gpointer data, GClosure*) {
    // Used as the destroy notify of g_signal_connect_data, so the data goes when the handler is
    // disconnected, such as when the widget is destroyed.
    std::unique_ptr<T>(static_cast<T*>(data));
}

// The pick callback, boxed so it can travel as signal handler data.
struct PickCall {
    PickDone done;
};

struct BoxCall {
    BoxDone done;
    // The response that means OK for this box, since ask uses YES where the others use OK.
    int ok_response;
};

} // namespace

class NativeDialogPresenter : public DialogPresenter {
  public:
    void attach(ShellServices& services) override {
        services_ = &services;
        // The handler receives `this` untyped, so the presenter must still exist whenever the view
        // emits script-dialog.
        if (WebKitWebView* view = services.web_view())
            g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), this);
    }

    void pick(const FileDialogRequest& request, PickDone done) override {
        using Kind = FileDialogRequest::Kind;
        // Save outranks `directory`, and a folder chooser is only ever an open.
        GtkFileChooserAction action = request.kind == Kind::save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                          : GTK_FILE_CHOOSER_ACTION_OPEN;
        const char* fallback_title = request.kind == Kind::save ? "Save File"
                                     : request.directory        ? "Open Folder"
                                                                : "Open File";
        std::string title = request.title.value_or(fallback_title);
        GtkFileChooserNative* native =
            gtk_file_chooser_native_new(title.c_str(), parent(), action, nullptr, nullptr);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
        // Limiting to local files keeps every answer a plain filesystem path.
        gtk_file_chooser_set_local_only(chooser, TRUE);
        // Several files can be chosen only when opening.
        gtk_file_chooser_set_select_multiple(chooser,
                                             request.kind == Kind::open && request.multiple);
        if (request.kind == Kind::save)
            gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        for (const auto& filter : request.filters) {
            GtkFileFilter* f = gtk_file_filter_new();
            gtk_file_filter_set_name(f, filter.name.c_str());
            // Each extension adds its own pattern, so a filter matches a file with any of them.
            for (const auto& ext : filter.extensions)
                gtk_file_filter_add_pattern(f, extension_pattern(ext).c_str());
            gtk_file_chooser_add_filter(chooser, f); // takes the floating reference
        }
        if (request.default_path) start_at(chooser, request.kind, *request.default_path);

        // The handler takes ownership of the PickCall and deletes it when it returns.
        g_signal_connect(native, "response", G_CALLBACK(on_pick_response),
                         std::make_unique<PickCall>(PickCall{std::move(done)}).release());
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
    }

    void show(const MessageBoxRequest& request, BoxDone done) override {
        gtk_widget_show(build_message_box(request, std::move(done)));
    }

  protected:
    // Without attach there is no parent, and the dialog opens unparented.
    GtkWindow* parent() const { return services_ ? services_->window() : nullptr; }

    // A box, not yet shown, that answers `done` once a button is pressed (closing it counts as
    // Cancel) and then goes away.
    GtkWidget* build_message_box(const MessageBoxRequest& request, BoxDone done) {
        Buttons buttons = buttons_for(request);
        // Buttons are added by hand below, and "%s" keeps the message from being read as a format
        // string.
        GtkWidget* box = gtk_message_dialog_new(
            parent(), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
            message_type(request), GTK_BUTTONS_NONE, "%s", request.message.c_str());
        std::string title =
            request.title.value_or(services_ ? services_->identity().product_name : "");
        gtk_window_set_title(GTK_WINDOW(box), title.c_str());
        // Cancel is added before OK, the same order ScriptedDialogPresenter records its labels in.
        if (buttons.cancel)
            gtk_dialog_add_button(GTK_DIALOG(box), buttons.cancel->c_str(),
                                  buttons.cancel_response);
        gtk_dialog_add_button(GTK_DIALOG(box), buttons.ok.c_str(), buttons.ok_response);
        // Enter presses OK.
        gtk_dialog_set_default_response(GTK_DIALOG(box), buttons.ok_response);
        g_signal_connect_data(
            box, "response", G_CALLBACK(on_box_response),
            std::make_unique<BoxCall>(BoxCall{std::move(done), buttons.ok_response}).release(),
            &drop<BoxCall>, GConnectFlags(0));
        return box;
    }

    ShellServices* services_ = nullptr;

  private:
    static void start_at(GtkFileChooser* chooser, FileDialogRequest::Kind kind,
                         const std::string& path) {
        // An existing directory opens as the current folder itself.
        if (is_directory(path)) {
            gtk_file_chooser_set_current_folder(chooser, path.c_str());
            return;
        }
        GCharPtr dir(g_path_get_dirname(path.c_str()));
        GCharPtr name(g_path_get_basename(path.c_str()));
        // For "/home/u/report.txt" the chooser starts in "/home/u" when that exists; a relative
        // path leaves the folder as it is.
        if (g_path_is_absolute(path.c_str()) && is_directory(dir.get()))
            gtk_file_chooser_set_current_folder(chooser, dir.get());
        // A save proposes the base name, "report.txt"; an open selects the file only if it exists.
        if (kind == FileDialogRequest::Kind::save)
            gtk_file_chooser_set_current_name(chooser, name.get());
        else if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
            gtk_file_chooser_set_filename(chooser, path.c_str());
    }

    static void on_pick_response(GtkNativeDialog* native, gint response, gpointer data) {
        std::unique_ptr<PickCall> call(static_cast<PickCall*>(data));
        std::vector<std::string> paths;
        // Any other response, Cancel or closing, yields an empty list rather than an error.
        if (response == GTK_RESPONSE_ACCEPT) {
            GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
            for (GSList* it = files; it; it = it->next)
                paths.emplace_back(static_cast<char*>(it->data));
            g_slist_free_full(files, g_free);
        }
        // Releases the reference that gtk_file_chooser_native_new returned.
        g_object_unref(native);
        answer(call->done, Result<std::vector<std::string>>(std::move(paths)));
    }

    static void on_box_response(GtkDialog* box, gint response, gpointer data) {
        auto* call = static_cast<BoxCall*>(data);
        // The callback is moved out first, because destroying the box runs drop<BoxCall> and frees
        // `call`.
        BoxDone done = std::move(call->done);
        // Closing the box gives a response other than ok_response, so it answers false.
        bool ok = response == call->ok_response;
        gtk_widget_destroy(GTK_WIDGET(box)); // frees `call`
        if (done) answer(done, Result<bool>(ok));
    }

    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
        auto type = webkit_script_dialog_get_dialog_type(dialog);
        // Other kinds of dialog return FALSE, leaving them to WebKit's own handling.
        if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM)
            return FALSE;
        MessageBoxRequest request;
        request.kind = type == WEBKIT_SCRIPT_DIALOG_ALERT ? MessageBoxRequest::Kind::page_alert
                                                          : MessageBoxRequest::Kind::page_confirm;
        const char* message = webkit_script_dialog_get_message(dialog);
        request.message = message ? message : "";
        // The extra reference keeps the dialog alive past this handler until the answer closes and
        // releases it.
        webkit_script_dialog_ref(dialog);
        static_cast<NativeDialogPresenter*>(data)->show(request, [dialog, type](Result<bool> ok) {
            if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM)
                webkit_script_dialog_confirm_set_confirmed(dialog, ok && ok.value());
            webkit_script_dialog_close(dialog);
            webkit_script_dialog_unref(dialog);
        });
        // TRUE tells WebKit the dialog is handled here, asynchronously.
        return TRUE;
    }
};

std::shared_ptr<DialogPresenter> make_native_dialog_presenter() {
    return std::make_shared<NativeDialogPresenter>();
}

#ifdef VANTOR_TEST_HOOKS

namespace {

// The kind names written into the test record.
const char* kind_name(MessageBoxRequest::Kind kind) {
    switch (kind) {
    case MessageBoxRequest::Kind::message: return "message";
    case MessageBoxRequest::Kind::ask: return "ask";
    case MessageBoxRequest::Kind::confirm: return "confirm";
    case MessageBoxRequest::Kind::page_alert: return "page-alert";
    case MessageBoxRequest::Kind::page_confirm: return "page-confirm";
    }
    return "";
}

// The request as JSON for the test record, with absent title or default path as null.
json describe(const FileDialogRequest& request) {
    json filters = json::array();
    for (const auto& f : request.filters)
        filters.push_back({{"name", f.name}, {"extensions", f.extensions}});
    return {{"kind", request.kind == FileDialogRequest::Kind::save ? "save" : "open"},
            {"title", request.title ? json(*request.title) : json(nullptr)},
            {"defaultPath", request.default_path ? json(*request.default_path) : json(nullptr)},
            {"filters", filters},
            {"multiple", request.multiple},
            {"directory", request.directory}};
}

// A queued answer for a file chooser: a path, a list of paths, or null for Cancel.
Result<std::vector<std::string>> paths_from(const json& answer) {
    // Null means Cancel and gives an empty list, as a cancelled native chooser does.
    if (answer.is_null()) return std::vector<std::string>{};
    if (answer.is_string()) return std::vector<std::string>{answer.get<std::string>()};
    if (answer.is_array() &&
        std::all_of(answer.begin(), answer.end(), [](const json& p) { return p.is_string(); }))
        return answer.get<std::vector<std::string>>();
    return Error{"the test's answer for a file dialog must be a path, a list of paths or null"};
}

// A queued answer for a message box: true or false, or the text of a button.
// A button's text without its mnemonic marks ("_OK" → "OK").
std::string plain_label(std::string text) {
    // Every underscore is removed, not only the first.
    text.erase(std::remove(text.begin(), text.end(), '_'), text.end());
    return text;
}

// Matches a queued answer to a button: a boolean picks OK or cancel directly, and a string is
// compared with each label case-insensitively after plain_label, so "ok" presses "_OK".
int response_from(const json& answer, const Buttons& buttons) {
    auto plain = [](const std::string& text) {
        return g_ascii_strdown(plain_label(text).c_str(), -1);
    };
    if (answer.is_boolean())
        return answer.get<bool>() ? buttons.ok_response : buttons.cancel_response;
    if (answer.is_string()) {
        GCharPtr wanted(plain(answer.get<std::string>()));
        GCharPtr ok(plain(buttons.ok));
        if (g_strcmp0(wanted.get(), ok.get()) == 0) return buttons.ok_response;
        if (buttons.cancel) {
            GCharPtr cancel(plain(*buttons.cancel));
            if (g_strcmp0(wanted.get(), cancel.get()) == 0) return buttons.cancel_response;
        }
    }
    // An answer naming no button is answered false, like closing the box.
    return GTK_RESPONSE_DELETE_EVENT; // as if the box were closed
}

} // namespace

// Stands in for the native presenter when tests queue answers: file choosers are only recorded,
// while message boxes are really shown and then pressed.
class ScriptedDialogPresenter final : public NativeDialogPresenter {
  public:
    explicit ScriptedDialogPresenter(std::shared_ptr<TestSeam> seam) : seam_(std::move(seam)) {}

    void pick(const FileDialogRequest& request, PickDone done) override {
        auto id = seam_->record_dialog(describe(request));
        // No chooser is shown; the next queued answer is noted against the record and given to
        // `done` as paths.
        seam_->next_answer([seam = seam_, id, done](json queued) {
            seam->note(id, "answer", queued);
            answer(done, paths_from(queued));
        });
    }

    // The box is really shown; the queued answer presses its button once it is on screen.
    void show(const MessageBoxRequest& request, BoxDone done) override {
        Buttons buttons = buttons_for(request);
        json labels = json::array();
        if (buttons.cancel) labels.push_back(plain_label(*buttons.cancel));
        // Labels are recorded in the order the buttons were added, cancel first.
        labels.push_back(plain_label(buttons.ok));
        auto id = seam_->record_dialog(
            {{"kind", kind_name(request.kind)},
             {"title", request.title.value_or(services_->identity().product_name)},
             {"message", request.message},
             {"level", request.level},
             {"buttons", labels},
             {"shown", false}});
        // Shared with the press below, so a box answered another way is not pressed again.
        auto finished = std::make_shared<bool>(false);
        GtkWidget* box =
            build_message_box(request, [seam = seam_, id, finished, done](Result<bool> ok) {
                *finished = true;
                seam->note(id, "answer", ok ? json(ok.value()) : json(nullptr));
                answer(done, std::move(ok));
            });
        // The map handler owns this MapCall, and drop<MapCall> frees it with the connection.
        auto on_map =
            std::make_unique<MapCall>(MapCall{seam_, id, finished, buttons, false}).release();
        g_signal_connect_data(box, "map", G_CALLBACK(on_mapped), on_map,
                              &drop<MapCall>,
                              GConnectFlags(0));
        gtk_widget_show(box);
    }

  private:
    struct MapCall {
        std::shared_ptr<TestSeam> seam;
        std::size_t id;
        std::shared_ptr<bool> finished;
        Buttons buttons;
        bool asked = false;
    };

    static void on_mapped(GtkWidget* box, gpointer data) {
        auto* call = static_cast<MapCall*>(data);
        // asked limits each box to one queued answer, however often it is mapped.
        if (call->asked) return; // mapped again, e.g. after the window was minimised
        call->asked = true;
        call->seam->note(call->id, "shown", true);
        // The new reference keeps the widget object alive until the posted press has run, even
        // after the box is destroyed.
        GObjectPtr<GtkWidget> held = ref_object(box);
        // A shared_ptr with the same unref replaces the unique handle so the capturing callback
        // can be copied.
        call->seam->next_answer([held = std::shared_ptr<GtkWidget>(held.release(), GObjectUnref{}),
                                 finished = call->finished, buttons = call->buttons](json queued) {
            // Pressed from the main loop, never from inside the map signal itself.
            post_to_ui([held, finished, response = response_from(queued, buttons)] {
                // Skipped when the box was already answered, since that destroyed it.
                if (!*finished) gtk_dialog_response(GTK_DIALOG(held.get()), response);
            });
        });
    }

    std::shared_ptr<TestSeam> seam_;
};

std::shared_ptr<DialogPresenter> make_scripted_dialog_presenter(std::shared_ptr<TestSeam> seam) {
    return std::make_shared<ScriptedDialogPresenter>(std::move(seam));
}

#endif

} // namespace vantor::shell
