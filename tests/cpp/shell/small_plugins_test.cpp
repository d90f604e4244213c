// The plug-ins that only answer facts or pass things on: opener, events, path, os.
#include "common/base64.hpp"
#include "fixtures.hpp"
#include "shell/navigation.hpp"
#include "shell/plugins/event/event_plugin.hpp"
#include "shell/plugins/opener/opener_plugin.hpp"
#include "shell/plugins/os/os_plugin.hpp"
#include "shell/plugins/path/path_plugin.hpp"

namespace vantor::shell {
namespace {

using nlohmann::json;
using testing::call_now;
using testing::FakeServices;
using testing::ScratchDir;

// Schemes match case-insensitively; refused too are a web address without "//host", one holding a
// space or newline, one with no scheme or an empty one, and "mailto:" with nothing after it.
TEST(Opener, OpensOnlyWebMailAndPhoneAddresses) {
    for (const char* url : {"https://example.com/a?b=c", "HTTP://example.com",
                            "mailto:a@example.com", "tel:+4912345"})
        EXPECT_FALSE(refuse_url(url)) << url;
    for (const char* url :
         {"file:///etc/passwd", "javascript:alert(1)", "app://localhost/index.html",
          "smb://host/share", "https:/no-host", "https://example.com/a b",
          "https://example.com/\n--x", "no-scheme", ":x", "mailto:"})
        EXPECT_TRUE(refuse_url(url)) << url;
}

// A clicked link leaves the application exactly when the opener would open it: one list of schemes.
TEST(Opener, OpensWhatAClickedLinkOpensOutside) {
    for (const char* url : {"https://example.com", "HTTP://example.com", "mailto:a@example.com",
                            "Tel:+4912345", "javascript:alert(1)", "file:///etc/passwd",
                            "httpx://example.com", "ftp://example.com", "data:text/html,x"}) {
        // Each address is judged as a clicked link from the app page; the verdict must be
        // open_outside exactly when refuse_url accepts it, "Tel:" and "httpx" included.
        NavigationRequest click{url, true, false, false, true};
        bool outside =
            decide_navigation(click, "app://localhost/") == NavigationVerdict::open_outside;
        EXPECT_EQ(outside, !refuse_url(url)) << url;
    }
}

// Records each target and reports success at once, so call_now sees the answer before returning.
class RecordingLauncher final : public Launcher {
  public:
    void open_url(const std::string& url, LaunchDone done) override {
        opened.push_back(url);
        done(Unit{});
    }
    void reveal(const std::string& path, LaunchDone done) override {
        revealed.push_back(path);
        done(Unit{});
    }
    std::vector<std::string> opened, revealed;
};

TEST(Opener, PassesCheckedTargetsToTheLauncher) {
    ScratchDir dir;
    FakeServices services(dir.root());
    auto launcher = std::make_shared<RecordingLauncher>();
    OpenerPlugin plugin(launcher);
    plugin.attach(services);

    EXPECT_TRUE(call_now(plugin, "open_url", {{"url", "https://example.com"}}).ok());
    EXPECT_FALSE(call_now(plugin, "open_url", {{"url", "file:///etc/passwd"}}).ok());
    // A request that names a program to open with is refused even for an allowed address.
    EXPECT_FALSE(
        call_now(plugin, "open_url", {{"url", "https://example.com"}, {"with", "/bin/sh"}}).ok());
    // Page links meant for outside pass the same check.
    ASSERT_TRUE(services.link_opener);
    // attach installed link_opener; the file address is dropped by the same check, so the launcher
    // receives only two addresses.
    services.link_opener("https://example.org/doc");
    services.link_opener("file:///etc/passwd");
    EXPECT_EQ(launcher->opened,
              (std::vector<std::string>{"https://example.com", "https://example.org/doc"}));

    dir.write("real/plan.vt", "x");
    fs::create_directory_symlink(dir.path("real"), dir.path("link"));
    // The symlinked path reaches the launcher as its resolved real path; a missing file is refused
    // and never reaches it.
    EXPECT_TRUE(call_now(plugin, "reveal_item_in_dir", {{"path", dir.path("link/plan.vt")}}).ok());
    EXPECT_FALSE(call_now(plugin, "reveal_item_in_dir", {{"path", dir.path("missing.vt")}}).ok());
    EXPECT_EQ(launcher->revealed, std::vector<std::string>{dir.path("real/plan.vt")});
}

// listen answers with an id that unlisten accepts; emit accepts names built from letters, "-",
// ":", "_" and "/" but refuses a space or an empty name; emit_to needs a target object.
TEST(Events, EmitsThroughTheHostsEventPath) {
    FakeServices services("/nowhere");
    EventPlugin plugin;
    plugin.attach(services);
    auto id = call_now(plugin, "listen", {{"event", "project/saved"}});
    ASSERT_TRUE(id.ok());
    EXPECT_TRUE(
        call_now(plugin, "unlisten", {{"event", "project/saved"}, {"id", id.value()}}).ok());
    EXPECT_TRUE(call_now(plugin, "emit", {{"event", "a-b:c_d/e"}, {"payload", {{"n", 1}}}}).ok());
    EXPECT_TRUE(
        call_now(plugin, "emit_to",
                 {{"target", {{"kind", "WebviewWindow"}, {"label", "main"}}}, {"event", "x"}})
            .ok());
    EXPECT_FALSE(call_now(plugin, "emit_to", {{"target", "settings"}, {"event", "x"}}).ok());
    EXPECT_FALSE(call_now(plugin, "emit", {{"event", "bad name"}}).ok());
    EXPECT_FALSE(call_now(plugin, "listen", {{"event", ""}}).ok());
    // Only the two accepted emits reach the sink; emit_to without a payload records null.
    ASSERT_EQ(services.sink.events.size(), 2u);
    EXPECT_EQ(services.sink.events[0], (std::pair<std::string, json>{"a-b:c_d/e", {{"n", 1}}}));
    EXPECT_EQ(services.sink.events[1], (std::pair<std::string, json>{"x", nullptr}));
}

TEST(Paths, WellKnownDirectories) {
    FakeServices services("/root-dir");
    // The lookup knows only the document directory, so every other well-known directory is
    // reported unknown to this system.
    PathPlugin plugin([](std::string_view name) -> std::optional<std::string> {
        if (name == "document") return "/home/u/Documents";
        return std::nullopt;
    });
    plugin.attach(services);
    EXPECT_EQ(call_now(plugin, "resolve_directory", {{"directory", "document"}}).value(),
              "/home/u/Documents");
    EXPECT_EQ(call_now(plugin, "resolve_directory",
                       {{"directory", "document"}, {"path", "Untitled Project.vt"}})
                  .value(),
              "/home/u/Documents/Untitled Project.vt");
    // Application directories come from the services instead of the lookup.
    EXPECT_EQ(call_now(plugin, "resolve_directory", {{"directory", "appData"}}).value(),
              services.data_dir());
    EXPECT_EQ(call_now(plugin, "resolve_directory", {{"directory", "video"}}).error(),
              "the video directory is not known on this system");
    // A name outside the known set fails with its own message, unlike one the system simply lacks.
    EXPECT_EQ(call_now(plugin, "resolve_directory", {{"directory", "root"}}).error(),
              "unknown directory root");
    EXPECT_EQ(call_now(plugin, "join", {{"paths", {"/a", "b.vt"}}}).value(), "/a/b.vt");
    EXPECT_EQ(call_now(plugin, "join", {{"paths", "/a"}}).error(),
              "`paths` must be a list of strings");
    EXPECT_EQ(call_now(plugin, "basename", {{"path", "/a/site.vt"}, {"ext", ".vt"}}).value(),
              "site");
}

TEST(OsFacts, LocaleAndVersion) {
    // The encoding after "." and the modifier after "@" are dropped and "_" becomes "-"; "C" and
    // "POSIX" have no language and give nullopt.
    EXPECT_EQ(bcp47_from_posix_locale("en_US.UTF-8"), "en-US");
    EXPECT_EQ(bcp47_from_posix_locale("de_DE@euro"), "de-DE");
    EXPECT_EQ(bcp47_from_posix_locale("zh_CN"), "zh-CN");
    EXPECT_EQ(bcp47_from_posix_locale("C.UTF-8"), std::nullopt);
    EXPECT_EQ(bcp47_from_posix_locale("POSIX"), std::nullopt);
    // VERSION_ID is read with or without quotes; without that key the answer is nullopt.
    EXPECT_EQ(os_release_version("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n"),
              "12");
    EXPECT_EQ(os_release_version("VERSION_ID=22.04"), "22.04");
    EXPECT_EQ(os_release_version("ID=arch\n"), std::nullopt);
}

TEST(Base64, EncodesEveryTail) {
    // Each tail length is covered: one leftover byte ends in "==", two end in "=", three need no
    // padding, and the zero and 0xff bytes encode like any other.
    for (auto [in, out] : std::initializer_list<std::pair<std::string, std::string>>{
             {"", ""},
             {"f", "Zg=="},
             {"fo", "Zm8="},
             {"foo", "Zm9v"},
             {"foob", "Zm9vYg=="},
             {std::string("\0\xff", 2), "AP8="}})
        EXPECT_EQ(base64_encode(in), out);
}

} // namespace
} // namespace vantor::shell
