// The native dialogs, shared with the testing build's scripted presenter: message boxes built
// for real, file choosers shown by the desktop. Only GTK code includes this header.
#pragma once

#include "common/report.hpp"
#include "shell/gtk_services.hpp"
#include "shell/plugins/dialog/dialog_plugin.hpp"
#include "shell/shell.hpp"

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace vantor::shell {

struct Buttons {
    std::string ok;
    std::optional<std::string> cancel;
    int ok_response = GTK_RESPONSE_OK;
    int cancel_response = GTK_RESPONSE_CANCEL;
};

// The buttons a message box shows, in GTK's own translations unless the request names them.
Buttons buttons_for(const MessageBoxRequest& request);

// The text a message box shows: the request's message, or GTK's question for `replace`.
std::string message_text(const MessageBoxRequest& request);

// Hands a dialog's answer over; a failing answer is reported, never thrown into GTK.
template <class Done, class Value> void answer(Done& done, Value value) {
    try {
        done(std::move(value));
    } catch (const std::exception& e) {
        fail("dialog answer failed", e.what());
    }
}

// Frees the data of a signal handler when the handler goes.
template <class T> void drop(gpointer data, GClosure*) {
    std::unique_ptr<T>(static_cast<T*>(data));
}

class NativeDialogPresenter : public DialogPresenter {
  public:
    void attach(ShellServices& services) override;
    void pick(const FileDialogRequest& request, PickDone done) override;
    void show(const MessageBoxRequest& request, BoxDone done) override;

  protected:
    GtkWindow* parent() const { return services_ ? services_->window() : nullptr; }
    // The title of a box whose request names none: the application's name.
    std::string default_title() const {
        return services_ ? services_->identity().product_name : std::string();
    }

    // A box, not yet shown, that answers `done` once a button is pressed (closing it counts as
    // Cancel) and then goes away.
    GtkWidget* build_message_box(const MessageBoxRequest& request, BoxDone done);

    GtkServices* services_ = nullptr;

  private:
    static void start_at(GtkFileChooser* chooser, FileDialogRequest::Kind kind,
                         const std::string& path);
    static void on_pick_response(GtkNativeDialog* native, gint response, gpointer data);
    static void on_box_response(GtkDialog* box, gint response, gpointer data);
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data);
};

} // namespace vantor::shell
