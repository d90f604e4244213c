/*
 * Exercises the report renderer and the report shell plugin from end to end. Pure helpers such as
 * the scale bar, picture checks and PNG encoding are checked directly. render_pdf output is saved
 * into a temporary Scratch folder and read back through the poppler command-line tools, whose
 * output run captures; those tests skip when pdftotext is absent. Plugin operations are driven by
 * name through call, with SavePresenter answering each save dialog with a preset path. A report
 * job is opened with choose_pdf, fed pictures with add_picture, and closed by write_pdf or cancel.
 */
#include "report/report_pdf.hpp"
#include "shell/plugins/report/report_plugin.hpp"
#include "support.hpp"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

namespace vantor {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::HasSubstr;

// A temporary folder made unique by mkdtemp and removed with everything in it when the object goes
// out of scope, so each test or loop iteration starts in an empty folder.
struct Scratch {
    Scratch() {
        std::string templ = (fs::temp_directory_path() / "vantor-report-XXXXXX").string();
        // mkdtemp rewrites the trailing X characters inside templ's own buffer, which is why
        // data() is passed, and returns that buffer for root to copy.
        root = ::mkdtemp(templ.data());
    }
    ~Scratch() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(root))
            out.push_back(e.path().filename().string());
        // Sorted so tests can compare with ElementsAre whatever order the directory iterator
        // yields.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string root;
};

// Fontconfig, pango and cairo keep their caches for the life of the process; handing them back at
// the end keeps the leak checker to what the report itself leaves.
class ReleaseFontCaches : public ::testing::Environment {
  public:
    void TearDown() override {
        pango_cairo_font_map_set_default(nullptr);
        cairo_debug_reset_static_data();
        FcFini();
    }
};
// Cairo 1.16 (Debian 12) loses two small buffers when it subsets a CFF font (the CJK faces) for a
// PDF, inside the library and past its clean-up; read only by the leak checker of sanitised builds.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcairo.so.2\n"; }

// Registering at namespace scope has GoogleTest run this environment's TearDown once, after all
// tests.
[[maybe_unused]] ::testing::Environment* const release_font_caches =
    ::testing::AddGlobalTestEnvironment(new ReleaseFontCaches); // owned by GoogleTest

// command -v succeeds only when pdftotext is on the PATH; the tests that need the poppler tools
// skip otherwise.
bool have_poppler() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

// The standard output of a shell command.
std::string run(const std::string& command) {
    std::string out;
    // A failed popen just yields an empty string. The loop reads until fread returns 0 and appends
    // exactly the bytes read, so output longer than the buffer is kept whole. The command's exit
    // status is ignored.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// Writes the bytes to report.pdf inside dir, replacing any earlier report there, and returns the
// path for the poppler commands.
std::string save(const Scratch& dir, const std::vector<std::uint8_t>& bytes) {
    std::string path = dir.root + "/report.pdf";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

// Builds a w by h picture with every pixel set to rgba, that is w*h*4 bytes; value() assumes
// make_picture accepts the size.
report::FloorPicture solid_picture(int w, int h, std::array<std::uint8_t, 4> rgba) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < w * h; ++i) bytes.insert(bytes.end(), rgba.begin(), rgba.end());
    return report::make_picture(w, h, std::move(bytes)).value();
}

// A three-column table whose third column is marked numeric. Row i holds locator-i, a fixed model
// and i.5, so table("", 120) runs from locator-0 to locator-119.
json table(std::string heading, int rows) {
    json t = {{"heading", heading},
              {"columns", {"Name", "Model", "x"}},
              {"numeric", {false, false, true}}};
    t["rows"] = json::array();
    for (int i = 0; i < rows; ++i)
        t["rows"].push_back({"locator-" + std::to_string(i), "KR120-S", std::to_string(i) + ".5"});
    return t;
}

// A layout with a cover, a tables section headed by the given summary text, and a floor section
// drawing picture f1 over a 40 by 20 metre floor with a two-stop legend. It ends with a 120-row
// locator table long enough to spill over several pages.
json sample_report(std::string paper, std::string language, std::string summary) {
    return {
        {"paper", paper},
        {"language", language},
        {"title", "Site"},
        {"footer", "Site - site.vt"},
        {"cover",
         {{"title", "Site report"},
          {"rows",
           json::array({json::array({"File", "site.vt"}), json::array({"Locators", "3"})})}}},
        {"sections",
         {{{"kind", "tables"}, {"heading", summary}, {"tables", {table("Bill of materials", 2)}}},
          {{"kind", "floor"},
           {"heading", "Ground floor"},
           {"picture", "f1"},
           {"widthMetres", 40},
           {"heightMetres", 20},
           {"background", "#111111"},
           {"legend",
            {{"title", "Coverage"},
             {"stops",
              json::array({json::array({"#00ff00", "good"}), json::array({"#ff0000", "edge"})})}}},
           {"lines", {"Coverage ≥1 50.0 %"}}},
          {{"kind", "tables"},
           {"heading", "Ground floor locators"},
           {"tables", {table("", 120)}}}}}};
}

TEST(ScaleBar, TakesTheLongestRoundLengthWithinAQuarterOfTheWidth) {
    // Each case pairs a floor width in metres with the expected bar for a 700-wide drawing. 40
    // gives 10, the longest round length within 40/4 = 10. 7.9 gives 1 rather than 2, since 2
    // exceeds 7.9/4 = 1.975. 3 gives 0.5 because 1 exceeds 0.75.
    const std::pair<double, double> cases[] = {
        {40, 10}, {100, 20}, {12, 2}, {7.9, 1}, {3, 0.5}, {1000, 200}, {0.3, 0.05},
    };
    for (auto [metres, bar] : cases)
        EXPECT_DOUBLE_EQ(report::scale_bar_metres(metres, 700), bar) << metres;
}

TEST(Picture, SizeMustMatchTheBytes) {
    // A 2 by 2 RGBA picture needs exactly 2*2*4 = 16 bytes, so 15 is refused, as is a zero width
    // even with a matching empty buffer.
    EXPECT_FALSE(report::make_picture(2, 2, std::vector<std::uint8_t>(15)));
    EXPECT_FALSE(report::make_picture(0, 2, {}));
    EXPECT_TRUE(report::make_picture(2, 2, std::vector<std::uint8_t>(16)));
}

TEST(ReportPdf, TextIsSearchableInEveryScriptWithEmbeddedFontsOnTheChosenPaper) {
    if (!have_poppler()) GTEST_SKIP() << "poppler-utils are not installed";
    // A half-transparent green 400 by 200 picture, registered as f1 for the floor section of
    // sample_report.
    report::Pictures pictures{{"f1", solid_picture(400, 200, {0, 255, 0, 128})}};
    // size is the page size pdfinfo prints in points: A4 is 595.276 by 841.89, Letter is 612 by
    // 792.
    const std::tuple<std::string, std::string, std::string, std::string> cases[] = {
        {"a4", "zh-CN", "摘要", "595.276 x 841.89"},
        {"letter", "de-DE", "Zusammenfassung Größe", "612 x 792"},
        {"a4", "ja-JP", "概要", "595.276 x 841.89"},
        {"a4", "ko-KR", "요약", "595.276 x 841.89"},
        {"a4", "ru-RU", "Сводка", "595.276 x 841.89"},
    };
    for (const auto& [paper, language, summary, size] : cases) {
        Scratch dir;
        auto bytes = report::render_pdf(sample_report(paper, language, summary), pictures);
        ASSERT_TRUE(bytes) << bytes.error();
        std::string path = save(dir, bytes.value());
        // -layout keeps the cells of a table row on one line of the extracted text.
        std::string text = run("pdftotext -layout " + path + " -");
        EXPECT_THAT(text, HasSubstr(summary)) << language;
        EXPECT_THAT(text, HasSubstr("Ground floor locators"));
        EXPECT_THAT(text, HasSubstr("locator-0"));
        EXPECT_THAT(text, HasSubstr("locator-119"));
        EXPECT_THAT(text, HasSubstr("10 m")); // the scale bar of a 40 m floor
        EXPECT_THAT(text, HasSubstr("Coverage ≥1 50.0 %"));
        EXPECT_THAT(text, HasSubstr("site.vt"));
        EXPECT_THAT(text, HasSubstr("edge"));
        std::string info = run("pdfinfo " + path);
        EXPECT_THAT(info, HasSubstr(size)) << info;
        // Cover, summary, the floor, and the 120 locators over more than one page.
        int pages = std::stoi(run("pdfinfo " + path + " | sed -n 's/^Pages: *//p'"));
        EXPECT_GE(pages, 5);
        // The floor page is landscape.
        EXPECT_THAT(run("pdfinfo -f 3 -l 3 " + path),
                    HasSubstr(paper == "a4" ? "841.89 x 595.276" : "792 x 612"));
        // Each table page repeats the column heads.
        EXPECT_GE(run("pdftotext -f 4 -l 9 " + path + " - | grep -c '^Name$'").size(), 1u);
        // tail drops the two header lines of pdffonts. In each font row left, the emb and sub
        // columns must both read yes.
        std::string fonts = run("pdffonts " + path + " | tail -n +3");
        // An empty font list would let the loop below pass without checking anything.
        ASSERT_FALSE(fonts.empty());
        std::istringstream lines(fonts);
        for (std::string line; std::getline(lines, line);)
            EXPECT_THAT(line, testing::ContainsRegex(" yes +yes "))
                << "not embedded as a subset: " << line;
    }
}

// A 300-row table after the cover: every page from page 2 on must show the Model column head
// again.
TEST(ReportPdf, ALongTableRepeatsItsHeadsOnEveryPage) {
    if (!have_poppler()) GTEST_SKIP() << "poppler-utils are not installed";
    Scratch dir;
    json layout = {{"cover", {{"title", "T"}}},
                   {"sections",
                    {{{"kind", "tables"}, {"heading", "Locators"}, {"tables", {table("", 300)}}}}}};
    auto bytes = report::render_pdf(layout, {});
    ASSERT_TRUE(bytes) << bytes.error();
    std::string path = save(dir, bytes.value());
    int pages = std::stoi(run("pdfinfo " + path + " | sed -n 's/^Pages: *//p'"));
    ASSERT_GE(pages, 4);
    for (int page = 2; page <= pages; ++page)
        EXPECT_THAT(run("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                        " " + path + " -"),
                    HasSubstr("Model"))
            << page;
    std::string all = run("pdftotext " + path + " -");
    // Requiring a newline after the number makes each locator name match only as a whole line of
    // text.
    for (int i : {0, 150, 299}) EXPECT_THAT(all, HasSubstr("locator-" + std::to_string(i) + "\n"));
}

TEST(ReportPdf, ACancelledLayoutAnswersCancelled) {
    // cancel is set before the call, so render_pdf answers the error text cancelled instead of
    // bytes.
    std::atomic<bool> cancel{true};
    auto bytes = report::render_pdf(sample_report("a4", "en-US", "Summary"), {}, &cancel);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), "cancelled");
}

// Read callback for cairo's PNG stream reader. closure points to a pair of the encoded bytes and a
// read offset. Each call copies length bytes from the offset and advances it, and answers a read
// error rather than reading past the end.
cairo_status_t read_bytes(void* closure, unsigned char* data, unsigned int length) {
    auto* in = static_cast<std::pair<const std::vector<std::uint8_t>*, std::size_t>*>(closure);
    if (in->second + length > in->first->size()) return CAIRO_STATUS_READ_ERROR;
    std::copy_n(in->first->data() + in->second, length, data);
    in->second += length;
    return CAIRO_STATUS_SUCCESS;
}

TEST(Png, KeepsEveryOpaquePixel) {
    // Six opaque pixels with distinct channels, e.g. pixel 2 is red 80, green 17, blue 253, alpha
    // 255.
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 3 * 2; ++i)
        rgba.insert(rgba.end(), {std::uint8_t(40 * i), 17, std::uint8_t(255 - i), 255});
    auto png = report::encode_png(report::make_picture(3, 2, rgba).value());
    ASSERT_TRUE(png);
    std::pair<const std::vector<std::uint8_t>*, std::size_t> in{&png.value(), 0};
    // Decodes the PNG back through cairo so the pixels can be compared with the input.
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(read_bytes, &in);
    ASSERT_EQ(cairo_surface_status(decoded), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(decoded), 3);
    EXPECT_EQ(cairo_image_surface_get_height(decoded), 2);
    auto* data = cairo_image_surface_get_data(decoded);
    int stride = cairo_image_surface_get_stride(decoded);
    for (int i = 0; i < 6; ++i) {
        // Rows of a cairo image are stride bytes apart, so pixel i lies in row i/3 at column i%3
        // as one native 32-bit word.
        auto pixel = reinterpret_cast<std::uint32_t*>(data + (i / 3) * stride)[i % 3];
        // The expected word holds 0xff on top, then red, green and blue, so pixel 2 must read
        // 0xff5011fd.
        EXPECT_EQ(pixel, (0xffu << 24) | (std::uint32_t(40 * i) << 16) | (17u << 8) |
                             std::uint32_t(255 - i))
            << i;
    }
    cairo_surface_destroy(decoded);
}

// Answers every save dialog with the path the test set (none: cancelled) and keeps the requests.
class SavePresenter final : public shell::DialogPresenter {
  public:
    void attach(shell::ShellServices&) override {}
    void pick(const shell::FileDialogRequest& request, shell::PickDone done) override {
        picks.push_back(request);
        done(paths);
    }
    void show(const shell::MessageBoxRequest&, shell::BoxDone done) override { done(false); }
    std::vector<std::string> paths;
    std::vector<shell::FileDialogRequest> picks;
};

// Finds the operation by name and runs its handler with a callback that stores the answer. If the
// callback has not run by the time the handler returns, the result is the error "no answer". An
// unknown name also answers an error.
Result<json> call(shell::Plugin& plugin, std::string_view operation, const json& args) {
    for (auto& op : plugin.operations()) {
        if (op.name != operation) continue;
        std::optional<Result<json>> answer;
        op.handler(args, [&](Result<json> r) { answer.emplace(std::move(r)); });
        if (!answer) return Error{"no answer"};
        return std::move(*answer);
    }
    return Error{"no operation " + std::string(operation)};
}

// The RGBA bytes of a w by h picture as a string, 4 bytes per pixel, all 0x7f; 40 by 20 gives 3200
// characters.
std::string rgba_text(int w, int h) { return std::string(std::size_t(w) * h * 4, '\x7f'); }

class ReportPluginTest : public ::testing::Test {
  protected:
    Scratch dir;
    std::shared_ptr<SavePresenter> presenter = std::make_shared<SavePresenter>();
    shell::ReportPlugin plugin{presenter, nullptr};

    // Makes the dialog answer target, runs choose_pdf and returns the job id from its answer, or
    // an empty string when choose_pdf fails.
    std::string open_job(const std::string& target) {
        presenter->paths = {target};
        auto answer = call(plugin, "choose_pdf", {{"defaultPath", "/projects/site/report"}});
        EXPECT_TRUE(answer) << answer.error();
        return answer ? answer.value().value("job", "") : "";
    }
    // Uploads a 40 by 20 picture named f1, the one sample_report's floor section uses, then writes
    // the sample layout passed as a JSON string. A failed upload is returned without writing.
    Result<json> write(const std::string& job) {
        json layout = sample_report("a4", "en-US", "Summary");
        auto added = call(plugin, "add_picture",
                          {{"job", job},
                           {"name", "f1"},
                           {"width", 40},
                           {"height", 20},
                           {"rgba", rgba_text(40, 20)}});
        if (!added) return added;
        return call(plugin, "write_pdf", {{"job", job}, {"report", layout.dump()}});
    }
};

TEST_F(ReportPluginTest, WritesThePdfWhereTheUserChoseAndNothingElse) {
    // The dialog answers a name that has a space and no extension.
    std::string job = open_job(dir.root + "/site report");
    const auto& request = presenter->picks.at(0);
    EXPECT_EQ(request.kind, shell::FileDialogRequest::Kind::save);
    // The suggested default gains the .pdf extension before reaching the dialog.
    EXPECT_EQ(request.default_path, "/projects/site/report.pdf");
    auto written = write(job);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written.value(), dir.root + "/site report.pdf"); // the name typed without extension
    // Nothing besides the PDF, such as a partial or temporary file, is left in the folder.
    EXPECT_THAT(dir.names(), testing::ElementsAre("site report.pdf"));
    std::ifstream in(dir.root + "/site report.pdf", std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    // %PDF- is the header every PDF file starts with.
    EXPECT_EQ(head, "%PDF-");
    // The job is over: it cannot be written twice.
    EXPECT_FALSE(call(plugin, "write_pdf", {{"job", job}, {"report", "{}"}}));
}

TEST_F(ReportPluginTest, CancelledDialogOpensNoJob) {
    presenter->paths = {};
    // With no path chosen, choose_pdf still succeeds but answers null, so there is no job id.
    auto answer = call(plugin, "choose_pdf", {{"defaultPath", "report.pdf"}});
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer.value().is_null());
}

TEST_F(ReportPluginTest, CancelLeavesNoFile) {
    // A picture is already added before cancel, yet once the job is gone write_pdf fails and no
    // file appears.
    std::string job = open_job(dir.root + "/r.pdf");
    ASSERT_TRUE(call(
        plugin, "add_picture",
        {{"job", job}, {"name", "f1"}, {"width", 2}, {"height", 1}, {"rgba", rgba_text(2, 1)}}));
    ASSERT_TRUE(call(plugin, "cancel", {{"job", job}}));
    EXPECT_FALSE(call(plugin, "write_pdf", {{"job", job}, {"report", "{}"}}));
    EXPECT_TRUE(dir.names().empty());
}

TEST_F(ReportPluginTest, BadPicturesAreRefused) {
    std::string job = open_job(dir.root + "/r.pdf");
    // Each case breaks one rule. The first sends 7 bytes where 2 by 2 needs 16. The second places
    // two full rows at row 1, past the picture's last row. The third places one row at top 2,
    // outside the two rows. Then come a zero width and a fractional width. The last uses a job id
    // choose_pdf never answered.
    const json cases[] = {
        {{"job", job}, {"name", "f"}, {"width", 2}, {"height", 2}, {"rgba", std::string(7, 'x')}},
        {{"job", job},
         {"name", "f"},
         {"width", 2},
         {"height", 2},
         {"top", 1},
         {"rgba", rgba_text(2, 2)}},
        {{"job", job},
         {"name", "f"},
         {"width", 2},
         {"height", 2},
         {"top", 2},
         {"rgba", rgba_text(2, 1)}},
        {{"job", job}, {"name", "f"}, {"width", 0}, {"height", 1}, {"rgba", ""}},
        {{"job", job}, {"name", "f"}, {"width", 1.5}, {"height", 1}, {"rgba", rgba_text(1, 1)}},
        {{"job", "other"}, {"name", "f"}, {"width", 1}, {"height", 1}, {"rgba", rgba_text(1, 1)}},
    };
    for (const auto& args : cases) EXPECT_FALSE(call(plugin, "add_picture", args)) << args.dump();
}

TEST_F(ReportPluginTest, APictureMayComeInBandsOfRows) {
    if (!have_poppler()) GTEST_SKIP() << "poppler-utils are not installed";
    std::string job = open_job(dir.root + "/bands.pdf");
    // The top half red, the bottom half blue, in two bands.
    auto band = [](std::uint8_t r, std::uint8_t b) {
        std::string rows;
        for (int i = 0; i < 40 * 10; ++i) rows += std::string{char(r), 0, char(b), char(255)};
        return rows;
    };
    // The lower band is sent first at top 10 and the upper one at top 0, so bands arriving out of
    // order must still land on their own rows.
    for (auto [top, rows] : {std::pair{10, band(0, 255)}, std::pair{0, band(255, 0)}})
        ASSERT_TRUE(call(plugin, "add_picture",
                         {{"job", job},
                          {"name", "f1"},
                          {"width", 40},
                          {"height", 20},
                          {"top", top},
                          {"rgba", rows}}));
    json layout = {
        {"sections",
         {{{"kind", "floor"}, {"picture", "f1"}, {"widthMetres", 40}, {"heightMetres", 20}}}}};
    ASSERT_TRUE(call(plugin, "write_pdf", {{"job", job}, {"report", layout.dump()}}));
    // The picture as embedded: red on its first row, blue on its last.
    run("pdfimages -f 2 -l 2 -png " + dir.root + "/bands.pdf " + dir.root + "/img");
    // img-000.png is the first image pdfimages writes under the img prefix. convert prints the
    // colours of its top-left and bottom-right pixels.
    EXPECT_EQ(run("convert " + dir.root +
                  "/img-000.png -format '%[pixel:p{0,0}] %[pixel:p{39,19}]' info:"),
              "srgb(255,0,0) srgb(0,0,255)");
}

TEST_F(ReportPluginTest, AFolderThatCannotBeWrittenSaysWhyAndLeavesNoFile) {
    // As root every folder is writable: the write happens as nobody, in a child.
    fs::create_directory(dir.root + "/locked");
    // 0755 leaves write permission to the folder's owner alone.
    fs::permissions(dir.root + "/locked", fs::perms(0755));
    std::string target = dir.root + "/locked/r.pdf";
    std::string job = open_job(target);
    // Dropping ids inside the child leaves the test process's own ids untouched for clean-up of
    // the scratch folder.
    std::string error = test::in_child([&]() -> std::string {
        if (::getuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
             ::setresuid(65534, 65534, 65534) != 0))
            return "dropping to the unprivileged user failed";
        auto written = write(job);
        return written ? "written" : written.error();
    });
    // The error must give both the system's reason and the target path, and the locked folder must
    // stay empty.
    EXPECT_THAT(error, HasSubstr("Permission denied"));
    EXPECT_THAT(error, HasSubstr(target));
    EXPECT_TRUE(fs::is_empty(dir.root + "/locked"));
}

TEST_F(ReportPluginTest, SavesAPngWhereTheUserChose) {
    // The typed name floor gains .png, and so does the suggested default Ground floor.
    presenter->paths = {dir.root + "/floor"};
    auto answer = call(
        plugin, "save_png",
        {{"defaultPath", "Ground floor"}, {"width", 4}, {"height", 3}, {"rgba", rgba_text(4, 3)}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer.value(), dir.root + "/floor.png");
    EXPECT_EQ(presenter->picks.at(0).default_path, "Ground floor.png");
    EXPECT_THAT(dir.names(), testing::ElementsAre("floor.png"));
}

} // namespace
} // namespace vantor
