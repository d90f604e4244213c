// Testing builds only: the "test" plug-in, through which an end-to-end test queues dialog answers
// and reads what was shown, what would have been opened outside and what is on the clipboard;
// through which it makes the page hang; and which hears when the page has started.
#include "shell/plugins/test/test_plugin.hpp"

#include "shell/gobject_ptr.hpp"
#include "shell/gtk_services.hpp"
#include "shell/plugin_args.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vantor::shell {

namespace {

using nlohmann::json;

class TestPlugin final : public Plugin {
  public:
    explicit TestPlugin(std::shared_ptr<TestSeam> seam) : seam_(std::move(seam)) {}

    std::string_view name() const override { return "test"; }

    void attach(ShellServices& services) override { gtk_ = gtk_services(services); }

    // The seam lives on the UI thread, and so does the clipboard.
    std::vector<Operation> operations() override {
        return {
            {"answer_dialogs", RunsOn::ui, answer_with([this](const json& args) -> Result<json> {
                 const json& answers = member(args, "answers");
                 if (!answers.is_array()) return Error{"`answers` must be a list"};
                 seam_->add_answers(answers);
                 return json(nullptr);
             })},
            {"dialogs", RunsOn::ui,
             answer_with([this](const json&) -> Result<json> { return seam_->dialogs(); })},
            {"opened", RunsOn::ui,
             answer_with([this](const json&) -> Result<json> { return seam_->opened(); })},
            {"reset", RunsOn::ui, answer_with([this](const json&) -> Result<json> {
                 seam_->reset();
                 return json(nullptr);
             })},
            {"clipboard_text", RunsOn::ui, answer_with([](const json&) -> Result<json> {
                 GCharPtr text(
                     gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)));
                 return text ? json(text.get()) : json(nullptr);
             })},
            // The page calls this once it has started (`pageMs`: that long after its navigation
            // began); the start-up benchmark asks for a line on standard error then
            // (VANTOR_REPORT_STARTUP).
            {"started", RunsOn::ui, answer_with([](const json& args) -> Result<json> {
                 if (g_getenv("VANTOR_REPORT_STARTUP")) {
                     auto page_ms = number_arg(args, "pageMs");
                     std::fprintf(stderr, "page started, %.0f ms after its navigation began\n",
                                  page_ms ? page_ms.value() : -1.0);
                     std::fflush(stderr);
                 }
                 return json(nullptr);
             })},
            // The page loops for ever from the moment it has made this call; the loop is sent to
            // it before anything the host sends later (a close request). The answer never reaches
            // the page, so the test learns it from the file "page-stuck" in the data directory.
            {"spin_page", RunsOn::ui, answer_with([this](const json&) -> Result<json> {
                 WebKitWebView* view = gtk_ ? gtk_->web_view() : nullptr;
                 if (!view) return Error{"no page to hang"};
                 webkit_web_view_evaluate_javascript(view, "for (;;) {}", -1, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr);
                 std::error_code ignored;
                 std::filesystem::create_directories(gtk_->data_dir(), ignored);
                 std::ofstream(gtk_->data_dir() + "/page-stuck");
                 return json(nullptr);
             })},
        };
    }

  private:
    std::shared_ptr<TestSeam> seam_;
    GtkServices* gtk_ = nullptr;
};

} // namespace

std::unique_ptr<Plugin> make_test_plugin(std::shared_ptr<TestSeam> seam) {
    return std::make_unique<TestPlugin>(std::move(seam));
}

} // namespace vantor::shell
