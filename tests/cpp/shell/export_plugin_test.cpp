/*
 * Tests the CSV export: csv_file_name, which turns a suggested name into a plain file name ending
 * in .csv, and the export plugin's save_csv operation. save_csv asks the presenter for a target
 * through a save dialog and writes the given text there. SavePresenter answers with a preset path,
 * or with none, which the plugin takes as a cancelled dialog.
 */
#include "fixtures.hpp"
#include "shell/plugins/export/export_plugin.hpp"

namespace vantor::shell {
namespace {

using nlohmann::json;
using testing::call_now;
using testing::ScratchDir;

// Answers every save dialog with the path the test set (none: cancelled) and keeps the requests.
class SavePresenter final : public DialogPresenter {
  public:
    void attach(ShellServices&) override {}
    void pick(const FileDialogRequest& request, PickDone done) override {
        picks.push_back(request);
        done(paths);
    }
    void show(const MessageBoxRequest&, BoxDone done) override { done(false); }
    std::vector<std::string> paths;
    std::vector<FileDialogRequest> picks;
};

TEST(CsvFileName, SuggestsAPlainNameEndingInCsv) {
    // Folder parts are dropped, a .csv ending in any letter case is kept, and any other ending
    // gets .csv appended. A name with nothing usable left becomes export.csv.
    const std::pair<std::string, std::string> cases[] = {
        {"beacons-2026-12-15", "beacons-2026-12-15.csv"},
        {"locators.csv", "locators.csv"},
        {"LOCATORS.CSV", "LOCATORS.CSV"},
        {"table.csv.txt", "table.csv.txt.csv"},
        {"../../etc/passwd", "passwd.csv"},
        {"/tmp/", "export.csv"},
        {"", "export.csv"},
        {"..", "export.csv"},
    };
    for (const auto& [suggested, expected] : cases)
        EXPECT_EQ(csv_file_name(suggested), expected) << suggested;
}

class ExportPluginTest : public ::testing::Test {
  protected:
    ScratchDir dir;
    std::shared_ptr<SavePresenter> presenter = std::make_shared<SavePresenter>();
    ExportPlugin plugin{presenter, nullptr};
};

TEST_F(ExportPluginTest, WritesTheTextWhereTheUserChose) {
    // The existing file is longer than the new text, so the check also shows it is replaced whole
    // rather than overwritten at its start.
    std::string target = dir.write("out/table.csv", "old content that is longer than the new");
    presenter->paths = {target};
    // A UTF-8 byte order mark, CRLF line ends, a quoted comma and non-ASCII text must all come
    // back byte for byte.
    const std::string text = "\xEF\xBB\xBFMAC,Status\r\n\"a,b\",\xE6\x88\x90\xE5\x8A\x9F\r\n";
    auto answer =
        call_now(plugin, "save_csv", {{"text", text}, {"defaultName", "beacons-2026-12-15"}});
    ASSERT_TRUE(answer) << answer.error();
    // true answers that a file was written; a cancelled dialog answers false.
    EXPECT_EQ(answer.value(), json(true));
    EXPECT_EQ(dir.read("out/table.csv"), text);
    const auto& request = presenter->picks.at(0);
    EXPECT_EQ(request.kind, FileDialogRequest::Kind::save);
    EXPECT_EQ(request.default_path, "beacons-2026-12-15.csv");
    EXPECT_EQ(request.filters.at(0).extensions, std::vector<std::string>{"csv"});
    // Nothing but the file itself is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path("out")), fs::directory_iterator()), 1);
}

TEST_F(ExportPluginTest, CancelledWritesNothing) {
    // No paths are set, so the presenter answers as a cancelled dialog.
    auto answer = call_now(plugin, "save_csv", {{"text", "x"}, {"defaultName", "locators"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer.value(), json(false));
    EXPECT_TRUE(fs::is_empty(dir.root()));
}

TEST_F(ExportPluginTest, AFailedWriteIsAnErrorAndKeepsWhatWasThere) {
    std::string kept = dir.write("folder/inside.csv", "kept");
    // A folder and a path whose parent folders do not exist must both fail with the target named
    // in the error. The file already inside the folder must stay as it was, and no missing folder
    // may be created.
    for (const auto& target : {dir.path("folder"), dir.path("missing/dir/t.csv")}) {
        presenter->paths = {target};
        auto answer = call_now(plugin, "save_csv", {{"text", "new"}, {"defaultName", "t"}});
        ASSERT_FALSE(answer) << target;
        EXPECT_NE(answer.error().find(target), std::string::npos) << answer.error();
    }
    EXPECT_EQ(dir.read("folder/inside.csv"), "kept");
    EXPECT_FALSE(fs::exists(dir.path("missing")));
}

TEST_F(ExportPluginTest, RefusesCallsWithoutTextOrName) {
    // Missing text, missing name and non-string text are refused, as is an unknown operation name,
    // and no dialog is ever shown.
    for (const json& args :
         {json{{"defaultName", "t"}}, json{{"text", "x"}}, json{{"text", 1}, {"defaultName", "t"}}})
        EXPECT_FALSE(call_now(plugin, "save_csv", args)) << args.dump();
    EXPECT_FALSE(call_now(plugin, "write_file", {{"text", "x"}, {"defaultName", "t"}}));
    EXPECT_TRUE(presenter->picks.empty());
}

} // namespace
} // namespace vantor::shell
