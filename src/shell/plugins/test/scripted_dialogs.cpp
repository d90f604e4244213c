// Testing builds only: dialogs answered by the test. File choosers return the test's queued
// paths; message boxes are shown for real and pressed with the test's queued buttons once on
// screen.
#include "shell/gobject_ptr.hpp"
#include "shell/main_thread.hpp"
#include "shell/plugins/dialog/native_dialogs.hpp"
#include "shell/plugins/test/test_plugin.hpp"

#include <algorithm>

namespace vantor::shell {

namespace {

using nlohmann::json;

const char* kind_name(MessageBoxRequest::Kind kind) {
    switch (kind) {
    case MessageBoxRequest::Kind::message:
        return "message";
    case MessageBoxRequest::Kind::ask:
        return "ask";
    case MessageBoxRequest::Kind::confirm:
        return "confirm";
    case MessageBoxRequest::Kind::page_alert:
        return "page-alert";
    case MessageBoxRequest::Kind::page_confirm:
        return "page-confirm";
    case MessageBoxRequest::Kind::replace:
        return "replace";
    }
    return "";
}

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
    text.erase(std::remove(text.begin(), text.end(), '_'), text.end());
    return text;
}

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
    return GTK_RESPONSE_DELETE_EVENT; // as if the box were closed
}

} // namespace

class ScriptedDialogPresenter final : public NativeDialogPresenter {
  public:
    explicit ScriptedDialogPresenter(std::shared_ptr<TestSeam> seam) : seam_(std::move(seam)) {}

    void pick(const FileDialogRequest& request, PickDone done) override {
        auto id = seam_->record_dialog(describe(request));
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
        labels.push_back(plain_label(buttons.ok));
        auto id = seam_->record_dialog({{"kind", kind_name(request.kind)},
                                        {"title", request.title.value_or(default_title())},
                                        {"message", message_text(request)},
                                        {"level", request.level},
                                        {"buttons", labels},
                                        {"shown", false}});
        auto finished = std::make_shared<bool>(false);
        GtkWidget* box =
            build_message_box(request, [seam = seam_, id, finished, done](Result<bool> ok) {
                *finished = true;
                seam->note(id, "answer", ok ? json(ok.value()) : json(nullptr));
                answer(done, std::move(ok));
            });
        auto on_map =
            std::make_unique<MapCall>(MapCall{seam_, id, finished, buttons, false}).release();
        g_signal_connect_data(box, "map", G_CALLBACK(on_mapped), on_map, &drop<MapCall>,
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
        if (call->asked) return; // mapped again, e.g. after the window was minimised
        call->asked = true;
        call->seam->note(call->id, "shown", true);
        GObjectPtr<GtkWidget> held = ref_object(box);
        call->seam->next_answer([held = std::shared_ptr<GtkWidget>(held.release(), GObjectUnref{}),
                                 finished = call->finished, buttons = call->buttons](json queued) {
            // Pressed from the main loop, never from inside the map signal itself.
            post_to_ui([held, finished, response = response_from(queued, buttons)] {
                if (!*finished) gtk_dialog_response(GTK_DIALOG(held.get()), response);
            });
        });
    }

    std::shared_ptr<TestSeam> seam_;
};

std::shared_ptr<DialogPresenter> make_scripted_dialog_presenter(std::shared_ptr<TestSeam> seam) {
    return std::make_shared<ScriptedDialogPresenter>(std::move(seam));
}

} // namespace vantor::shell
