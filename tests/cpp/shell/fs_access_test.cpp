/*
 * Exercises the fs plug-in's reading, listing, line-reading and mkdir operations against real
 * files, checking which paths its FsScope lets through. Each test builds files under a ScratchDir
 * whose root also holds the application directories served by FakeServices, grants picks on the
 * scope it shares with the plug-in, and calls operations synchronously through call_now. Allowed
 * paths must return their content; refused ones must fail with an error naming the reason and the
 * path as given. The fixture builds the directory, services, scope and plug-in in member order and
 * attaches the plug-in before any test runs.
 */
#include "common/answer.hpp"
#include "fixtures.hpp"
#include "shell/plugins/fs/fs_plugin.hpp"

#include <sys/stat.h>

namespace vantor::shell {
namespace {

using nlohmann::json;
using testing::FakeServices;
using testing::ScratchDir;

class FsAccessTest : public ::testing::Test {
  protected:
    // Members are initialised in declaration order, so dir.root() exists before services is built;
    // the plug-in holds the same scope the tests grant on, so later allow_picked and withhold
    // calls change what it permits.
    FsAccessTest() : services(dir.root()), scope(std::make_shared<FsScope>()), plugin(scope) {
        plugin.attach(services); // the application's directories from the services
        // data is root + "/data/com.vantor.app", a directory the plug-in allows without any pick,
        // as the first case below shows.
        data = services.data_dir();
    }

    // The path is written under the "path" key of extra, replacing any path already there, so one
    // helper serves operations that take a path plus optional flags such as recursive.
    Result<json> run(const std::string& operation, const std::string& path,
                     json extra = json::object()) {
        extra["path"] = path;
        return call(operation, extra);
    }
    // call_now reaches the plug-in's own table without the registry, so these tests see only the
    // scope's rules, not the registry's grants.
    Result<json> call(const std::string& operation, const json& args) {
        return testing::call_now(plugin, operation, args);
    }

    ScratchDir dir;
    FakeServices services;
    std::shared_ptr<FsScope> scope;
    FsPlugin plugin;
    std::string data;
};

TEST_F(FsAccessTest, ReadsOnlyInsideTheScopeAfterResolvingThePath) {
    dir.write("data/com.vantor.app/deep/er/notes.txt", "app");
    dir.write("picked/project.vt", "picked");
    dir.write("picked/sibling.txt", "sibling");
    dir.write("folder/child.txt", "child");
    dir.write("folder/sub/grandchild.txt", "grandchild");
    dir.write("tree/sub/leaf.txt", "leaf");
    dir.write("secret.txt", "secret");
    // A link inside the allowed data directory that points at /etc: reading through it must be
    // judged by where it lands.
    fs::create_directory_symlink("/etc", dir.path("data/com.vantor.app/etc-link"));
    // escape.txt sits directly in a picked folder yet points at secret.txt, which no grant covers.
    fs::create_symlink(dir.path("secret.txt"), dir.path("folder/escape.txt"));
    // The last argument decides whether a picked directory covers deeper levels: folder (false)
    // lends only its direct children, tree (true) lends leaf.txt two levels down.
    ASSERT_TRUE(scope->allow_picked(dir.path("picked/project.vt"), ScopeEntry::Kind::file, false));
    ASSERT_TRUE(scope->allow_picked(dir.path("folder"), ScopeEntry::Kind::directory, false));
    ASSERT_TRUE(scope->allow_picked(dir.path("tree"), ScopeEntry::Kind::directory, true));

    struct Case {
        std::string path;
        const char* content; // nullptr: refused
    };
    // "picked/../picked/project.vt" resolves back to the picked file, while
    // "project.vt/../sibling.txt" and data + "/../../secret.txt" resolve to unpicked files; both
    // links fail because their targets lie outside every grant.
    for (const auto& [path, content] : std::vector<Case>{
             {data + "/deep/er/notes.txt", "app"},
             {dir.path("picked/project.vt"), "picked"},
             {dir.path("picked/../picked/project.vt"), "picked"},
             {dir.path("folder/child.txt"), "child"},
             {dir.path("tree/sub/leaf.txt"), "leaf"},
             {"/etc/passwd", nullptr},
             {dir.path("picked/sibling.txt"), nullptr},
             {dir.path("folder/sub/grandchild.txt"), nullptr},
             {data + "/etc-link/passwd", nullptr},
             {data + "/../../secret.txt", nullptr},
             {dir.path("picked/project.vt/../sibling.txt"), nullptr},
             {dir.path("folder/escape.txt"), nullptr},
         }) {
        auto answer = run("read_text_file", path);
        if (content) {
            ASSERT_TRUE(answer.ok()) << path << ": " << answer.error();
            EXPECT_EQ(answer.value(), content) << path;
        } else {
            ASSERT_FALSE(answer.ok()) << path;
            // Both parts must appear: the reason and the path exactly as the caller passed it, not
            // its resolved form.
            EXPECT_NE(answer.error().find("not allowed"), std::string::npos) << answer.error();
            EXPECT_NE(answer.error().find(path), std::string::npos) << answer.error();
        }
    }
}

// The grant was made while picked.txt was a regular file; once it is replaced by a link to
// secret.txt the read is refused, so a granted name does not carry over to whatever it later
// points at.
TEST_F(FsAccessTest, APickedFileReplacedByALinkLeadsNowhereElse) {
    std::string picked = dir.write("picked.txt", "mine");
    dir.write("secret.txt", "secret");
    ASSERT_TRUE(scope->allow_picked(picked, ScopeEntry::Kind::file, false));
    fs::remove(picked);
    fs::create_symlink(dir.path("secret.txt"), picked);
    EXPECT_FALSE(run("read_text_file", picked).ok());
}

// settings.json is withheld and its alias is picked; the withholding must win for every spelling
// of the path, including the link.
TEST_F(FsAccessTest, AWithheldSettingsFileStaysUnreadableEvenWhenPicked) {
    dir.write("config/com.vantor.app/settings.json", R"({"projectPassphrase":"secret"})");
    dir.write("config/com.vantor.app/other.json", "{}");
    fs::create_symlink(dir.path("config/com.vantor.app/settings.json"), dir.path("alias.json"));
    scope->withhold(dir.path("config/com.vantor.app/settings.json"));
    ASSERT_TRUE(scope->allow_picked(dir.path("alias.json"), ScopeEntry::Kind::file, false));

    // Four operations by three spellings make twelve calls, all refused with "settings" in the
    // error; exists is included so the file's presence is not revealed either.
    for (const char* operation : {"read_file", "read_text_file", "read_text_file_lines", "exists"})
        for (const auto& path : {dir.path("config/com.vantor.app/settings.json"),
                                 dir.path("config/com.vantor.app/../com.vantor.app/settings.json"),
                                 dir.path("alias.json")}) {
            auto answer = run(operation, path);
            ASSERT_FALSE(answer.ok()) << operation << " " << path;
            EXPECT_NE(answer.error().find("settings"), std::string::npos) << answer.error();
        }
    // other.json lies in the same directory and stays readable, so only the withheld file is
    // blocked, not the config directory.
    EXPECT_TRUE(run("read_text_file", dir.path("config/com.vantor.app/other.json")).ok());
}

TEST_F(FsAccessTest, ReadsBytesDirectoriesAndExistence) {
    dir.write("data/com.vantor.app/bytes.bin", std::string("\x00\xff\x10", 3));
    dir.write("data/com.vantor.app/b/file", "");
    // The link target is relative, so it is taken against the data directory and names bytes.bin.
    fs::create_symlink("bytes.bin", data + "/a-link");

    // Raw bytes for the bulk path; base64 text where the answer travels as JSON.
    auto bytes = run("read_file", data + "/bytes.bin");
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    // read_file answers with a JSON binary value; answer_json_text turns it into base64 text,
    // where three bytes fill exactly four characters with no '=' padding.
    ASSERT_TRUE(is_bytes_answer(bytes.value()));
    EXPECT_EQ(bytes.value().get_binary(), (std::vector<std::uint8_t>{0x00, 0xff, 0x10}));
    EXPECT_EQ(answer_json_text(bytes.value()), R"("AP8Q")");
    EXPECT_EQ(run("exists", data + "/bytes.bin").value(), true);
    EXPECT_EQ(run("exists", data + "/nothing").value(), false);
    // exists on a path outside the scope fails instead of answering false, so it cannot probe
    // files it may not read.
    EXPECT_FALSE(run("exists", "/etc/passwd").ok());

    auto listing = run("read_dir", data);
    ASSERT_TRUE(listing.ok()) << listing.error();
    // The array must match in this order, sorted by name; a-link is described as the link itself,
    // with isFile and isDirectory both false, not as the file it points to.
    EXPECT_EQ(listing.value(), json::parse(R"([
        {"name": "a-link", "isFile": false, "isDirectory": false, "isSymlink": true},
        {"name": "b", "isFile": false, "isDirectory": true, "isSymlink": false},
        {"name": "bytes.bin", "isFile": true, "isDirectory": false, "isSymlink": false}])"));
    EXPECT_FALSE(run("read_dir", "/etc").ok());
}

// The text mixes "\r\n", "\n", an empty line and a last line without a newline; the reader must
// yield four lines, dropping the "\r" and keeping the empty one.
TEST_F(FsAccessTest, ReadsTextLineByLine) {
    std::string file = dir.write("data/com.vantor.app/lines.txt", "one\r\ntwo\n\nlast");
    auto opened = run("read_text_file_lines", file);
    ASSERT_TRUE(opened.ok()) << opened.error();
    json id_args{{"id", opened.value()["id"]}};
    std::vector<json> lines;
    // The loop is capped at ten calls so a reader that never reports done fails the test instead
    // of looping forever.
    for (int i = 0; i < 10; ++i) {
        auto next = call("read_text_file_lines_next", id_args);
        ASSERT_TRUE(next.ok()) << next.error();
        if (next.value()["done"] == true) break;
        lines.push_back(next.value()["line"]);
    }
    EXPECT_EQ(lines, (std::vector<json>{"one", "two", "", "last"}));
    // The reader is gone once it reached the end.
    EXPECT_FALSE(call("read_text_file_lines_next", id_args).ok());
}

// Opening a FIFO for reading would block until a writer appears, so the operation must refuse it
// by file type before reading.
TEST_F(FsAccessTest, RefusesWhatIsNotAFileWithoutHanging) {
    fs::create_directories(data);
    ASSERT_EQ(::mkfifo((data + "/pipe").c_str(), 0600), 0);
    auto answer = run("read_file", data + "/pipe");
    ASSERT_FALSE(answer.ok());
    EXPECT_NE(answer.error().find("not a regular file"), std::string::npos) << answer.error();
    // A directory is refused as text in the same way.
    EXPECT_FALSE(run("read_text_file", data).ok());
}

// The cache directory does not exist yet, so a plain mkdir of thumbs fails on its missing parent,
// a recursive one creates both, a plain repeat fails on the existing directory and a recursive
// repeat succeeds.
TEST_F(FsAccessTest, CreatesDirectoriesOnlyAtTheTopOfTheApplicationsOwn) {
    std::string cache = services.cache_dir();
    EXPECT_FALSE(run("mkdir", cache + "/thumbs").ok()); // the cache directory itself is missing
    ASSERT_TRUE(run("mkdir", cache + "/thumbs", {{"recursive", true}}).ok());
    EXPECT_TRUE(fs::is_directory(cache + "/thumbs"));
    EXPECT_FALSE(run("mkdir", cache + "/thumbs").ok()); // already there
    EXPECT_TRUE(run("mkdir", cache + "/thumbs", {{"recursive", true}}).ok());

    // Refused: a level below the top of the cache directory, a path outside the application
    // directories, and root + "-sibling", which shares the root's text as a prefix but is not
    // inside it; none may be created.
    for (const std::string& refused :
         {cache + "/thumbs/deeper", dir.path("elsewhere"), dir.root() + "-sibling"}) {
        auto answer = run("mkdir", refused, {{"recursive", true}});
        ASSERT_FALSE(answer.ok()) << refused;
        EXPECT_NE(answer.error().find("not allowed"), std::string::npos);
        EXPECT_FALSE(fs::exists(refused)) << refused;
    }
}

TEST_F(FsAccessTest, ArgumentErrorsNameTheKey) {
    // Argument checks run before any path check and name the key: a missing path and a non-string
    // path give these exact errors.
    EXPECT_EQ(call("read_file", json::object()).error(), "missing argument `path`");
    EXPECT_EQ(call("read_file", {{"path", 3}}).error(), "`path` must be a string");
    // A relative path is refused, as there is no directory to resolve it against.
    EXPECT_FALSE(run("read_file", "relative.txt").ok());
}

} // namespace
} // namespace vantor::shell
