// Testing builds only: the "test" plug-in, through which an end-to-end test queues dialog answers
// and reads what was shown, what would have been opened outside and what is on the clipboard.
#ifdef VANTOR_TEST_HOOKS

#include "shell/gobject_ptr.hpp"
#include "shell/native_plugins.hpp"
#include "shell/plugin_args.hpp"

#include <gtk/gtk.h>

namespace vantor::shell {

namespace {

using nlohmann::json;

class TestPlugin final : public Plugin {
  public:
    explicit TestPlugin(std::shared_ptr<TestSeam> seam) : seam_(std::move(seam)) {}

    std::string_view name() const override { return "test"; }

    void call(std::string_view operation, const json& args, Responder respond) override {
        if (operation == "answer_dialogs") {
            const json& answers = member(args, "answers");
            if (!answers.is_array()) return respond(Error{"`answers` must be a list"});
            seam_->add_answers(answers);
            return respond(json(nullptr));
        }
        if (operation == "dialogs") return respond(seam_->dialogs());
        if (operation == "opened") return respond(seam_->opened());
        if (operation == "reset") {
            seam_->reset();
            return respond(json(nullptr));
        }
        if (operation == "clipboard_text") {
            GCharPtr text(gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)));
            return respond(text ? json(text.get()) : json(nullptr));
        }
        respond(Error{"not an operation of the test plug-in"});
    }

  private:
    std::shared_ptr<TestSeam> seam_;
};

} // namespace

std::unique_ptr<Plugin> make_test_plugin(std::shared_ptr<TestSeam> seam) {
    return std::make_unique<TestPlugin>(std::move(seam));
}

} // namespace vantor::shell

#endif
