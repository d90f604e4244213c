// Native file choosers and message boxes, and the page's alert and confirm shown as message
// boxes. Every dialog is modal to the window and answers asynchronously: the UI thread never
// waits in a nested loop.
#include "shell/plugins/dialog/native_dialogs.hpp"

#include "common/file_io.hpp"
#include "shell/gobject_ptr.hpp"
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
    // The "*" extension matches every name, with no dot required.
    if (ext == "*") return "*";
    std::string pattern = "*.";
    for (char c : ext) {
        char lower = g_ascii_tolower(c), upper = g_ascii_toupper(c);
        // Letters become a bracket pair holding both cases, and glob metacharacters are bracketed
        // so they match themselves. For example, "a?" gives "*.[aA][?]".
        if (lower != upper)
            pattern += std::string("[") + lower + upper + "]";
        else if (c == '*' || c == '?' || c == '[' || c == '\\')
            pattern += std::string("[") + c + "]";
        else
            pattern += c;
    }
    return pattern;
}

// GTK's own translations of the usual button texts.
const char* gtk_text(const char* text) { return g_dgettext("gtk30", text); }

} // namespace

// Labels supplied by the page take precedence over GTK's texts, except for the replace question,
// whose buttons are always GTK's. Kinds with no second button leave `b.cancel` empty. Only ask
// sets the response codes here; the other kinds keep the codes `Buttons` starts with.
Buttons buttons_for(const MessageBoxRequest& request) {
    using Kind = MessageBoxRequest::Kind;
    Buttons b;
    switch (request.kind) {
    case Kind::message:
    case Kind::page_alert:
        // The leading underscore marks the mnemonic letter, as GTK button labels expect.
        b.ok = request.ok_label.value_or(gtk_text("_OK"));
        break;
    case Kind::ask:
        b.ok = request.ok_label.value_or(gtk_text("_Yes"));
        b.cancel = request.cancel_label.value_or(gtk_text("_No"));
        b.ok_response = GTK_RESPONSE_YES;
        b.cancel_response = GTK_RESPONSE_NO;
        break;
    case Kind::confirm:
    case Kind::page_confirm:
        b.ok = request.ok_label.value_or(gtk_text("_OK"));
        b.cancel = request.cancel_label.value_or(gtk_text("_Cancel"));
        break;
    case Kind::replace:
        b.ok = gtk_text("_Replace");
        b.cancel = gtk_text("_Cancel");
        break;
    }
    return b;
}

std::string message_text(const MessageBoxRequest& request) {
    if (request.kind != MessageBoxRequest::Kind::replace) return request.message;
    // GTK's own question, as its file chooser asks it.
    std::string text = gtk_text("A file named “%s” already exists.  Do you want to replace it?");
    // Only the first "%s" is replaced. A translation that lacks one is shown as it stands, without
    // the file name.
    if (auto mark = text.find("%s"); mark != std::string::npos)
        text.replace(mark, 2, request.message);
    return text;
}

namespace {

GtkMessageType message_type(const MessageBoxRequest& request) {
    // An explicit error or warning level takes precedence over the question icon a kind would
    // otherwise get.
    if (request.level == "error") return GTK_MESSAGE_ERROR;
    if (request.level == "warning") return GTK_MESSAGE_WARNING;
    if (request.kind == MessageBoxRequest::Kind::ask ||
        request.kind == MessageBoxRequest::Kind::confirm ||
        request.kind == MessageBoxRequest::Kind::replace ||
        request.kind == MessageBoxRequest::Kind::page_confirm)
        return GTK_MESSAGE_QUESTION;
    return GTK_MESSAGE_INFO;
}

// Heap records passed to the GTK signals as user data. They carry the callback across to the
// static response handlers.
struct PickCall {
    PickDone done;
};

struct BoxCall {
    BoxDone done;
    // The response code that counts as OK for this box, compared against the code GTK reports.
    int ok_response;
};

} // namespace

void NativeDialogPresenter::attach(ShellServices& services) {
    // When `services_` is null or offers no web view, no script-dialog handler is connected and
    // the page's own dialogs stay as they are.
    services_ = gtk_services(services);
    if (WebKitWebView* view = services_ ? services_->web_view() : nullptr)
        g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), this);
}

void NativeDialogPresenter::pick(const FileDialogRequest& request, PickDone done) {
    using Kind = FileDialogRequest::Kind;
    GtkFileChooserAction action = request.kind == Kind::save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : request.directory        ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                             : GTK_FILE_CHOOSER_ACTION_OPEN;
    const char* fallback_title = request.kind == Kind::save ? "Save File"
                                 : request.directory        ? "Open Folder"
                                                            : "Open File";
    std::string title = request.title.value_or(fallback_title);
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(title.c_str(), parent(), action, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    // Local-only means every answer is a file name on disk, which is what
    // `gtk_file_chooser_get_filenames` returns.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    // Multiple selection applies only to open; save always yields a single name.
    gtk_file_chooser_set_select_multiple(chooser, request.kind == Kind::open && request.multiple);
    // GTK asks about replacing the name exactly as typed. The dialog plug-in asks again only when
    // it appends an extension.
    if (request.kind == Kind::save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    for (const auto& filter : request.filters) {
        GtkFileFilter* f = gtk_file_filter_new();
        gtk_file_filter_set_name(f, filter.name.c_str());
        for (const auto& ext : filter.extensions)
            gtk_file_filter_add_pattern(f, extension_pattern(ext).c_str());
        gtk_file_chooser_add_filter(chooser, f); // takes the floating reference
    }
    if (request.default_path) start_at(chooser, request.kind, *request.default_path);

    g_signal_connect(native, "response", G_CALLBACK(on_pick_response),
                     std::make_unique<PickCall>(PickCall{std::move(done)}).release());
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

void NativeDialogPresenter::show(const MessageBoxRequest& request, BoxDone done) {
    // The box is shown without waiting, and the answer arrives through `on_box_response`.
    gtk_widget_show(build_message_box(request, std::move(done)));
}

GtkWidget* NativeDialogPresenter::build_message_box(const MessageBoxRequest& request,
                                                    BoxDone done) {
    Buttons buttons = buttons_for(request);
    GtkWidget* box = gtk_message_dialog_new(
        parent(), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        message_type(request), GTK_BUTTONS_NONE, "%s", message_text(request).c_str());
    std::string title = request.title.value_or(default_title());
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    if (buttons.cancel)
        gtk_dialog_add_button(GTK_DIALOG(box), buttons.cancel->c_str(), buttons.cancel_response);
    gtk_dialog_add_button(GTK_DIALOG(box), buttons.ok.c_str(), buttons.ok_response);
    gtk_dialog_set_default_response(GTK_DIALOG(box), buttons.ok_response);
    // Unlike the pick record, the BoxCall is freed by `drop` when the connection goes away, which
    // happens when the box is destroyed.
    g_signal_connect_data(
        box, "response", G_CALLBACK(on_box_response),
        std::make_unique<BoxCall>(BoxCall{std::move(done), buttons.ok_response}).release(),
        &drop<BoxCall>, GConnectFlags(0));
    return box;
}

void NativeDialogPresenter::start_at(GtkFileChooser* chooser, FileDialogRequest::Kind kind,
                                     const std::string& path) {
    // A path that is a directory only sets the starting folder.
    if (files::is_directory(path)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    GCharPtr dir(g_path_get_dirname(path.c_str()));
    GCharPtr name(g_path_get_basename(path.c_str()));
    // A relative path's directory part is never used as the folder. For example, "site.vt" has
    // dirname ".", so only its base name fills a save dialog's name field.
    if (g_path_is_absolute(path.c_str()) && files::is_directory(dir.get()))
        gtk_file_chooser_set_current_folder(chooser, dir.get());
    if (kind == FileDialogRequest::Kind::save)
        gtk_file_chooser_set_current_name(chooser, name.get());
    else if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
        gtk_file_chooser_set_filename(chooser, path.c_str());
}

void NativeDialogPresenter::on_pick_response(GtkNativeDialog* native, gint response,
                                             gpointer data) {
    // Takes back ownership of the record handed over at connect, so the record is freed when this
    // handler returns.
    std::unique_ptr<PickCall> call(static_cast<PickCall*>(data));
    std::vector<std::string> paths;
    // Any response other than accept, such as closing the chooser, answers an empty list, which
    // means cancelled.
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
        for (GSList* it = files; it; it = it->next)
            paths.emplace_back(static_cast<char*>(it->data));
        g_slist_free_full(files, g_free);
    }
    // Releases the reference obtained when `pick` created the chooser.
    g_object_unref(native);
    answer(call->done, Result<std::vector<std::string>>(std::move(paths)));
}

void NativeDialogPresenter::on_box_response(GtkDialog* box, gint response, gpointer data) {
    auto* call = static_cast<BoxCall*>(data);
    // `done` and the OK code are read out before the box is destroyed, because destroying it frees
    // `call`.
    BoxDone done = std::move(call->done);
    bool ok = response == call->ok_response;
    gtk_widget_destroy(GTK_WIDGET(box)); // frees `call`
    // Closing the box any way other than the OK button, for example with Escape, answers false.
    if (done) answer(done, Result<bool>(ok));
}

gboolean NativeDialogPresenter::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog,
                                                 gpointer data) {
    auto type = webkit_script_dialog_get_dialog_type(dialog);
    // Only alert and confirm are taken over. Returning FALSE leaves prompts and every other kind
    // to WebKit's default handling.
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
    MessageBoxRequest request;
    request.kind = type == WEBKIT_SCRIPT_DIALOG_ALERT ? MessageBoxRequest::Kind::page_alert
                                                      : MessageBoxRequest::Kind::page_confirm;
    const char* message = webkit_script_dialog_get_message(dialog);
    request.message = message ? message : "";
    // The extra reference keeps the script dialog alive until the box answers, which happens after
    // this handler has returned; the callback drops it.
    webkit_script_dialog_ref(dialog);
    static_cast<NativeDialogPresenter*>(data)->show(request, [dialog, type](Result<bool> ok) {
        if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM)
            webkit_script_dialog_confirm_set_confirmed(dialog, ok && ok.value());
        webkit_script_dialog_close(dialog);
        webkit_script_dialog_unref(dialog);
    });
    // Returning TRUE tells WebKit the dialog is handled here.
    return TRUE;
}

std::shared_ptr<DialogPresenter> make_native_dialog_presenter() {
    return std::make_shared<NativeDialogPresenter>();
}

} // namespace vantor::shell
