/*
 * Checks that PersistedScopePlugin keeps an FsScope's picks on disk across runs and that it sets
 * aside a damaged store instead of granting from it.
 */
#include "fixtures.hpp"
#include "shell/plugins/persisted_scope/persisted_scope.hpp"

namespace vantor::shell {
namespace {

using testing::FakeServices;
using testing::ScratchDir;

TEST(PersistedScope, GrantsOutliveTheRun) {
    ScratchDir dir;
    FakeServices services(dir.root());
    std::string file = dir.write("home/plan.vt", "x");
    dir.write("home/pictures/p.png", "x");
    fs::create_directory_symlink(dir.path("home"), dir.path("home-link"));
    {
        auto scope = std::make_shared<FsScope>();
        PersistedScopePlugin plugin(scope);
        plugin.attach(services);
        ASSERT_TRUE(
            scope->allow_picked(dir.path("home-link/plan.vt"), ScopeEntry::Kind::file, false));
        ASSERT_TRUE(
            scope->allow_picked(dir.path("home/pictures"), ScopeEntry::Kind::directory, true));
    }
    auto scope = std::make_shared<FsScope>();
    PersistedScopePlugin plugin(scope);
    plugin.attach(services);
    // The file picked through home-link comes back under its resolved path home/plan.vt, with kind
    // and flag as granted and in grant order.
    EXPECT_EQ(scope->picked(), (std::vector<ScopeEntry>{{file, ScopeEntry::Kind::file, false},
                                                        {dir.path("home/pictures"),
                                                         ScopeEntry::Kind::directory, true}}));
    EXPECT_TRUE(scope->may_read(dir.path("home/pictures/p.png")));
    EXPECT_FALSE(scope->may_read(dir.path("home/other.vt")));
}

// Three damaged stores: text that is not JSON, a relative path, and an unknown kind; each must
// leave the scope empty and move the file aside.
TEST(PersistedScope, ADamagedFileIsSetAsideAndGrantsNothing) {
    for (const std::string& damaged :
         {std::string("not json"),
          std::string(R"({"entries": [{"path": "relative", "kind": "file"}]})"),
          std::string(R"({"entries": [{"path": "/etc", "kind": "everything"}]})")}) {
        ScratchDir dir;
        FakeServices services(dir.root());
        std::string file = dir.write("data/com.vantor.app/.persisted-scope.json", damaged);
        auto scope = std::make_shared<FsScope>();
        PersistedScopePlugin plugin(scope);
        plugin.attach(services);
        EXPECT_TRUE(scope->picked().empty()) << damaged;
        EXPECT_FALSE(fs::exists(file));
        int backups = 0;
        // rfind with position 0 is a prefix test: exactly one file in the data directory must
        // start with the corrupt-backup name.
        for (const auto& entry : fs::directory_iterator(services.data_dir()))
            backups +=
                entry.path().filename().string().rfind(".persisted-scope.json.corrupt-", 0) == 0;
        EXPECT_EQ(backups, 1);
    }
}

} // namespace
} // namespace vantor::shell
