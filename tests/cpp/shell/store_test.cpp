/*
 * Exercises KeyValueStore and StorePlugin against real files in a fresh ScratchDir per test, so no
 * file carries over between tests. The KeyValueStore tests open a JSON file with a defaults object
 * and an auto-save flag, then check saving, reading back, damaged files and read failures. The
 * StorePlugin tests drive the same store by operation name through call_now, where every call
 * names its store with a `path` argument.
 */
#include "fixtures.hpp"
#include "shell/plugins/store/store_plugin.hpp"

namespace vantor::shell {
namespace {

using nlohmann::json;
using testing::call_now;
using testing::FakeServices;
using testing::ScratchDir;

// Collects sibling files whose names start with the store's file name plus ".corrupt-", which is
// where damaged files are set aside. rfind at position 0 is a prefix test: for store.json,
// "store.json.corrupt-…" matches and store.json itself does not.
std::vector<std::string> backups_of(const std::string& file) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path()))
        if (entry.path().filename().string().rfind(fs::path(file).filename().string() + ".corrupt-",
                                                   0) == 0)
            out.push_back(entry.path().string());
    return out;
}

// The second open passes a key, "extra", that the file lacks; it reads back from the defaults
// while the saved recentProjects value still comes from the file.
TEST(KeyValueStore, SavesAtomicallyAndReadsBackWithDefaultsUnderneath) {
    ScratchDir dir;
    std::string file = dir.path("app/store.json");
    {
        auto store = KeyValueStore::open(
            file, {{"recentProjects", json::array()}, {"theme", "dark"}}, false);
        ASSERT_TRUE(store.ok()) << store.error();
        EXPECT_EQ(store.value().get("theme"), json("dark"));
        ASSERT_TRUE(store.value().set("recentProjects", {"/p/a.vt"}).ok());
        EXPECT_FALSE(fs::exists(file)); // auto-save off: nothing until save
        ASSERT_TRUE(store.value().save().ok());
    }
    EXPECT_TRUE(json::parse(dir.read("app/store.json")).contains("recentProjects"));
    // Only store.json remains in app/, so whatever the atomic save wrote first was renamed or
    // removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path("app")), {}), 1)
        << "no temporary file is left";

    auto again = KeyValueStore::open(file, {{"theme", "dark"}, {"extra", 1}}, false);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value().get("recentProjects"), json({"/p/a.vt"}));
    EXPECT_EQ(again.value().get("extra"), json(1));
    // clear drops the default keys too, and reset restores exactly the defaults, leaving out the
    // file's recentProjects. With auto-save off neither reaches the disk, so reload brings the
    // saved value back.
    ASSERT_TRUE(again.value().clear().ok());
    EXPECT_FALSE(again.value().has("theme"));
    ASSERT_TRUE(again.value().reset().ok());
    EXPECT_EQ(again.value().values(), json({{"theme", "dark"}, {"extra", 1}}));
    ASSERT_TRUE(again.value().reload().ok());
    EXPECT_EQ(again.value().get("recentProjects"), json({"/p/a.vt"}));
}

TEST(KeyValueStore, AutoSaveWritesEveryChange) {
    ScratchDir dir;
    std::string file = dir.path("store.json");
    // nullptr stands for no defaults, and auto-save true rewrites the file after every change.
    auto store = KeyValueStore::open(file, nullptr, true);
    ASSERT_TRUE(store.ok());
    ASSERT_TRUE(store.value().set("a", 1).ok());
    EXPECT_EQ(json::parse(dir.read("store.json")), json({{"a", 1}}));
    // erase answers whether the key was there: true the first time, false the second. The file
    // ends as an empty object.
    EXPECT_EQ(store.value().erase("a").value(), true);
    EXPECT_EQ(store.value().erase("a").value(), false);
    EXPECT_EQ(json::parse(dir.read("store.json")), json::object());
}

// The three inputs are truncated JSON, a JSON value that is not an object, and bytes that are not
// JSON. Each must open successfully with only the defaults.
TEST(KeyValueStore, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    for (const std::string& damaged : std::vector<std::string>{"{\"recentProjects\": [\"/a.vt\"",
                                                               "[1, 2, 3]", "\xff\xfe garbage"}) {
        ScratchDir dir;
        std::string file = dir.write("store.json", damaged);
        auto store = KeyValueStore::open(file, {{"recentProjects", json::array()}}, false);
        ASSERT_TRUE(store.ok()) << store.error();
        EXPECT_EQ(store.value().values(), json({{"recentProjects", json::array()}}));
        auto backups = backups_of(file);
        ASSERT_EQ(backups.size(), 1u) << damaged;
        EXPECT_EQ(dir.read(fs::path(backups[0]).filename().string()), damaged);
        // The damaged file is moved aside, not copied, so the next save starts from a clean path.
        EXPECT_FALSE(fs::exists(file));

        // A second damaged file in the same second does not replace the first backup.
        dir.write("store.json", damaged);
        ASSERT_TRUE(store.value().reload().ok());
        EXPECT_EQ(backups_of(file).size(), 2u);
    }
}

TEST(KeyValueStore, AnUnreadableFileIsAnErrorAndStaysWhereItIs) {
    ScratchDir dir;
    std::string file = dir.path("store.json");
    fs::create_directory(file); // reading a directory fails
    // Unlike a damaged file, a read failure makes open itself fail, and nothing is moved aside.
    auto store = KeyValueStore::open(file, nullptr, false);
    EXPECT_FALSE(store.ok());
    EXPECT_TRUE(fs::is_directory(file));
}

// Member order matters: dir is declared before services, so the scratch root exists when services
// is built from it, and plugin is attached to services in the constructor.
class StorePluginTest : public ::testing::Test {
  protected:
    StorePluginTest() : services(dir.root()) { plugin.attach(services); }
    Result<json> call(std::string_view op, json args) { return call_now(plugin, op, args); }

    ScratchDir dir;
    FakeServices services;
    StorePlugin plugin;
};

TEST_F(StorePluginTest, TheRecentListRoundTripsThroughTheFile) {
    json store{{"path", "store.json"}};
    ASSERT_TRUE(call("load", {{"path", "store.json"},
                              {"autoSave", false},
                              {"defaults", {{"recentProjects", json::array()}}}})
                    .ok());
    // get answers both the value and whether the key exists. A missing key gives null with exists
    // false, as the next check shows, so a stored null stays distinguishable.
    EXPECT_EQ(call("get", {{"path", "store.json"}, {"key", "recentProjects"}}).value(),
              json({{"value", json::array()}, {"exists", true}}));
    EXPECT_EQ(call("get", {{"path", "store.json"}, {"key", "nothing"}}).value(),
              json({{"value", nullptr}, {"exists", false}}));
    ASSERT_TRUE(
        call("set",
             {{"path", "store.json"}, {"key", "recentProjects"}, {"value", {"/b.vt", "/a.vt"}}})
            .ok());
    EXPECT_EQ(call("keys", store).value(), json({"recentProjects"}));
    EXPECT_EQ(call("entries", store).value(),
              json::parse(R"([["recentProjects", ["/b.vt", "/a.vt"]]])"));
    EXPECT_EQ(call("length", store).value(), 1);
    ASSERT_TRUE(call("save", store).ok());
    // A plain file name lands under data/com.vantor.app/ in the scratch root, where the fake
    // services place the data directory.
    EXPECT_EQ(json::parse(dir.read("data/com.vantor.app/store.json"))["recentProjects"],
              json({"/b.vt", "/a.vt"}));
    // Loading again in the same run keeps the store in memory as it is.
    ASSERT_TRUE(call("set", {{"path", "store.json"}, {"key", "unsaved"}, {"value", true}}).ok());
    // A second load of a store already in memory does not re-read the file, so the unsaved key
    // survives.
    ASSERT_TRUE(call("load", store).ok());
    EXPECT_EQ(call("has", {{"path", "store.json"}, {"key", "unsaved"}}).value(), true);
}

// Rejected names: a parent escape, an absolute path, a subfolder, a name starting with a dot, "."
// and empty. Every one must fail with the "plain file name" message.
TEST_F(StorePluginTest, RefusesStoresOutsideTheDataDirectoryAndUnloadedStores) {
    for (const char* name :
         {"../escape.json", "/etc/passwd", "sub/store.json", ".persisted-scope.json", ".", ""}) {
        auto answer = call("load", {{"path", name}});
        ASSERT_FALSE(answer.ok()) << name;
        EXPECT_NE(answer.error().find("plain file name"), std::string::npos) << answer.error();
    }
    EXPECT_FALSE(fs::exists(dir.path("data/escape.json")));
    // get_store answers false for a store that was never loaded, while get on it is an error
    // naming the store.
    EXPECT_EQ(call("get_store", {{"path", "store.json"}}).value(), false);
    EXPECT_EQ(call("get", {{"path", "store.json"}, {"key", "k"}}).error(),
              "the store store.json is not loaded");
    ASSERT_TRUE(call("load", {{"path", "store.json"}}).ok());
    EXPECT_EQ(call("set", {{"path", "store.json"}, {"key", "k"}}).error(),
              "missing argument `value`");
    // A `defaults` argument that is not an object is refused at load.
    EXPECT_EQ(call("load", {{"path", "other.json"}, {"defaults", 3}}).error(),
              "`defaults` must be an object");
}

} // namespace
} // namespace vantor::shell
