/*
 * Tests the dialog plugin's open, save and message-box operations against a CannedPresenter that
 * answers at once with preset paths or a preset button and records each request. Checks that every
 * path the user picks is granted for reading in the FsScope shared with the plugin. Save answers
 * are checked for extension completion and the replace question. Malformed arguments must be
 * refused before any dialog is shown.
 */
#include "fixtures.hpp"
#include "shell/plugins/dialog/dialog_plugin.hpp"

namespace vantor::shell {
namespace {

using nlohmann::json;
using testing::call_now;
using testing::ScratchDir;

// Answers every dialog at once with what the test set, and keeps the requests.
class CannedPresenter final : public DialogPresenter {
  public:
    void attach(ShellServices&) override {}
    void pick(const FileDialogRequest& request, PickDone done) override {
        picks.push_back(request);
        done(paths);
    }
    void show(const MessageBoxRequest& request, BoxDone done) override {
        boxes.push_back(request);
        done(button);
    }
    std::vector<std::string> paths;
    // The answer given to every message box; true stands for the confirming button, such as
    // Replace.
    bool button = false;
    std::vector<FileDialogRequest> picks;
    std::vector<MessageBoxRequest> boxes;
};

class DialogPluginTest : public ::testing::Test {
  protected:
    ScratchDir dir;
    std::shared_ptr<CannedPresenter> presenter = std::make_shared<CannedPresenter>();
    std::shared_ptr<FsScope> scope = std::make_shared<FsScope>();
    // The plugin shares scope with the test, so grants made by a pick can be checked afterwards.
    DialogPlugin plugin{presenter, scope};
};

TEST_F(DialogPluginTest, WhatTheUserPicksBecomesReadable) {
    std::string file = dir.write("a/plan.vt", "x");
    std::string saved = dir.path("a/new.vt"); // a save dialog's answer need not exist yet
    dir.write("pictures/p.png", "x");

    presenter->paths = {file};
    auto opened = call_now(plugin, "open",
                           {{"filters", {{{"name", "VT files"}, {"extensions", {".vt"}}}}},
                            {"defaultPath", dir.root()}});
    EXPECT_EQ(opened.value(), file);
    // The extension given as .vt reaches the presenter without its leading dot.
    EXPECT_EQ(presenter->picks.back().filters[0].extensions, std::vector<std::string>{"vt"});
    EXPECT_EQ(presenter->picks.back().default_path, dir.root());

    presenter->paths = {saved};
    EXPECT_EQ(call_now(plugin, "save", {{"defaultPath", "Untitled Project.vt"}}).value(), saved);

    presenter->paths = {dir.path("pictures")};
    // With multiple set, the answer is a list even for a single path.
    EXPECT_EQ(call_now(plugin, "open", {{"directory", true}, {"multiple", true}}).value(),
              json({dir.path("pictures")}));

    EXPECT_TRUE(scope->may_read(file));
    EXPECT_TRUE(scope->may_read(saved));
    // A picked folder grants reads of files inside it, while an unpicked sibling of a picked file
    // stays unreadable.
    EXPECT_TRUE(scope->may_read(dir.path("pictures/p.png")));
    EXPECT_FALSE(scope->may_read(dir.path("a/other.vt")));

    presenter->paths = {};
    EXPECT_EQ(call_now(plugin, "open", json::object()).value(), nullptr); // cancelled
}

TEST_F(DialogPluginTest, MessageBoxesAnswerTheButton) {
    presenter->button = true;
    EXPECT_EQ(call_now(plugin, "ask",
                       {{"message", "Replace?"}, {"kind", "warning"}, {"okLabel", "Replace"}})
                  .value(),
              true);
    // kind chooses the box's level, and okLabel becomes its ok_label.
    EXPECT_EQ(presenter->boxes.back().kind, MessageBoxRequest::Kind::ask);
    EXPECT_EQ(presenter->boxes.back().level, "warning");
    EXPECT_EQ(presenter->boxes.back().ok_label, "Replace");
    presenter->button = false;
    EXPECT_EQ(call_now(plugin, "confirm", {{"message", "Go?"}}).value(), false);
    // message offers no choice, so it answers null whatever the button.
    EXPECT_EQ(call_now(plugin, "message", {{"message", "Done"}}).value(), nullptr);
}

TEST_F(DialogPluginTest, ANameTypedWithoutTheExtensionGetsItAndAsksBeforeReplacing) {
    const json vt_only = {{"filters", {{{"name", "VT files"}, {"extensions", {"vt"}}}}}};
    std::string existing = dir.write("site.vt", "old");

    // Typed "fresh": no such file, no question.
    presenter->paths = {dir.path("fresh")};
    EXPECT_EQ(call_now(plugin, "save", vt_only).value(), dir.path("fresh.vt"));
    EXPECT_TRUE(presenter->boxes.empty());
    EXPECT_TRUE(scope->may_read(dir.path("fresh.vt")));

    // Typed "site" over site.vt: asked; No cancels, Replace answers the file with its extension.
    presenter->paths = {dir.path("site")};
    presenter->button = false;
    EXPECT_EQ(call_now(plugin, "save", vt_only).value(), nullptr);
    ASSERT_EQ(presenter->boxes.size(), 1u);
    EXPECT_EQ(presenter->boxes.back().kind, MessageBoxRequest::Kind::replace);
    // The question names the file with its completed extension, not the name as typed.
    EXPECT_EQ(presenter->boxes.back().message, "site.vt");
    presenter->button = true;
    EXPECT_EQ(call_now(plugin, "save", vt_only).value(), existing);
    EXPECT_TRUE(scope->may_read(existing));

    // Typed with the extension in any case, or with filters offering more than one: as typed
    // (the chooser itself asked).
    presenter->boxes.clear();
    for (const auto& [typed, args] : std::vector<std::pair<std::string, json>>{
             {dir.path("site.VT"), vt_only},
             {dir.path("site"), json::object()},
             {dir.path("site"), {{"filters", {{{"name", "any"}, {"extensions", {"vt", "*"}}}}}}},
         }) {
        presenter->paths = {typed};
        EXPECT_EQ(call_now(plugin, "save", args).value(), typed);
    }
    EXPECT_TRUE(presenter->boxes.empty());
}

TEST_F(DialogPluginTest, ArgumentErrorsShowNoDialog) {
    struct Case {
        const char* operation;
        json args;
        const char* error;
    };
    // Each case breaks one argument rule and must fail with exactly this message.
    for (const auto& [operation, args, error] : std::vector<Case>{
             {"message", json::object(), "missing argument `message`"},
             {"ask",
              {{"message", "m"}, {"kind", "fatal"}},
              "`kind` must be \"info\", \"warning\" or \"error\""},
             {"open", {{"multiple", "yes"}}, "`multiple` must be true or false"},
             {"open",
              {{"filters", {{{"name", "x"}}}}},
              "`filters` must be a list of {name, extensions}"},
             {"save",
              {{"filters", {{{"name", "x"}, {"extensions", {"a/b"}}}}}},
              "a filter extension must be a name such as \"vt\" or \"*\""},
         }) {
        auto answer = call_now(plugin, operation, args);
        ASSERT_FALSE(answer.ok()) << operation;
        EXPECT_EQ(answer.error(), error);
    }
    // Nothing reached the presenter, so arguments are checked before any dialog opens.
    EXPECT_TRUE(presenter->picks.empty());
    EXPECT_TRUE(presenter->boxes.empty());
}

} // namespace
} // namespace vantor::shell
