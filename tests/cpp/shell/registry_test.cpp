/*
 * Checks PluginRegistry: grant checks before dispatch, how errors name the operation, where each
 * operation runs, and refusal of plug-ins whose operation table differs from their grants.
 * EchoPlugin records each call it receives and answers with the operation's name, or with an error
 * for read_file. Most tests build its table from provided_operations, so registration normally
 * matches the grants; the last tests alter that table to force mismatches. Background work is
 * collected in a vector so the test decides when pool tasks run.
 */
#include "fixtures.hpp"
#include "shell/capabilities.hpp"
#include "shell/plugin_registry.hpp"

namespace vantor::shell {
namespace {

using nlohmann::json;

// Declares the operations it is given; answers with the operation it was called with, or fails
// when asked to.
class EchoPlugin final : public Plugin {
  public:
    EchoPlugin(std::string name, std::vector<std::string_view> operations,
               RunsOn runs_on = RunsOn::ui)
        : name_(std::move(name)), operations_(std::move(operations)), runs_on_(runs_on) {}
    std::string_view name() const override { return name_; }
    // Each entry captures this and a view into operations_, so the table stays usable only while
    // the plug-in lives; calls records every operation that actually reached the plug-in.
    std::vector<Operation> operations() override {
        std::vector<Operation> table;
        for (auto operation : operations_)
            table.push_back(
                {operation, runs_on_, [this, operation](const json&, Responder respond) {
                     calls.emplace_back(operation);
                     // read_file answers with an error, giving the test a plug-in failure to
                     // inspect.
                     if (operation == "read_file") return respond(Error{"no such file"});
                     respond(json(operation));
                 }});
        return table;
    }
    std::vector<std::string> calls;

  private:
    std::string name_;
    std::vector<std::string_view> operations_;
    RunsOn runs_on_;
};

class RegistryTest : public ::testing::Test {
  protected:
    RegistryTest() {
        // The tray declares nothing: its grants name operations no plug-in provides.
        for (const char* name : {"fs", "window", "tray", "store"}) {
            // plugins keeps raw pointers so calls can be inspected after ownership moves into the
            // registry.
            auto plugin = std::make_unique<EchoPlugin>(name, provided_operations(name));
            plugins.push_back(plugin.get());
            registry.add(std::move(plugin));
        }
    }
    // Every plug-in here runs on the UI side and answers before registry.call returns; an unset
    // answer means the callback never ran.
    Result<json> call(const std::string& name) {
        std::optional<Result<json>> answer;
        registry.call(name, json::object(), [&](Result<json> r) { answer.emplace(std::move(r)); });
        return answer ? std::move(*answer) : Result<json>(Error{"no answer"});
    }

    PluginRegistry registry;
    std::vector<EchoPlugin*> plugins;
};

TEST_F(RegistryTest, OnlyGrantedOperationsReachTheirPlugin) {
    struct Case {
        const char* name;
        const char* error_part; // nullptr: allowed
    };
    // Granted operations pass; operations with a refused grant say "not allowed"; "plugin:fs" has
    // an empty operation, refused as "fs|"; operations that no registered table holds say "is not
    // supported".
    for (auto [name, error_part] : std::initializer_list<Case>{
             {"plugin:window|start_dragging", nullptr},
             {"plugin:store|load", nullptr},
             {"plugin:fs|write_file", "fs|write_file not allowed"},
             {"plugin:fs|remove", "fs|remove not allowed"},
             {"plugin:fs|rename", "fs|rename not allowed"},
             {"plugin:window|set_always_on_top", "window|set_always_on_top not allowed"},
             {"plugin:shell|execute", "shell|execute not allowed"},
             {"plugin:fs", "fs| not allowed"},
             {"plugin:tray|new", "tray|new is not supported"},
             {"plugin:menu|popup", "menu|popup is not supported"},
             {"plugin:app|register_listener", "app|register_listener is not supported"},
         }) {
        auto answer = call(name);
        if (!error_part) {
            EXPECT_TRUE(answer.ok()) << name << ": " << answer.error();
            continue;
        }
        ASSERT_FALSE(answer.ok()) << name;
        EXPECT_NE(answer.error().find(error_part), std::string::npos) << answer.error();
    }
    // The first three plug-ins are fs, window and tray: fs was never reached, window only by its
    // one allowed call, and refused or unsupported calls reach no plug-in.
    EXPECT_EQ(plugins[0]->calls, std::vector<std::string>{});
    EXPECT_EQ(plugins[1]->calls, std::vector<std::string>{"start_dragging"});
    EXPECT_TRUE(plugins[2]->calls.empty()) << "unsupported operations never reach a plug-in";
}

TEST_F(RegistryTest, APluginsErrorNamesTheOperation) {
    // The plug-in's own message is prefixed with "fs|read_file: ".
    EXPECT_EQ(call("plugin:fs|read_file").error(), "fs|read_file: no such file");
    // No plug-in of that name is registered: no table holds the operation.
    EXPECT_EQ(call("plugin:os|platform").error(),
              "os|platform is not supported by this application");
}

TEST(Registry, RunsEachOperationWhereItsEntrySays) {
    PluginRegistry registry;
    std::vector<std::function<void()>> pool;
    // Background work is only stored here, so pool operations stay unanswered until the test runs
    // the stored tasks.
    registry.set_background([&](std::function<void()> work) { pool.push_back(std::move(work)); });
    registry.add(std::make_unique<EchoPlugin>("path", provided_operations("path")));
    registry.add(std::make_unique<EchoPlugin>("fs", provided_operations("fs"), RunsOn::pool));
    registry.add(
        std::make_unique<EchoPlugin>("store", provided_operations("store"), RunsOn::pool_in_order));
    std::vector<std::string> answers;
    auto call = [&](const char* name) {
        registry.call(name, json::object(), [&](Result<json> r) {
            answers.push_back(r ? r.value().get<std::string>() : r.error());
        });
    };

    call("plugin:path|join");
    EXPECT_EQ(answers, std::vector<std::string>{"join"}) << "UI operations answer at once";
    call("plugin:fs|read_dir");
    call("plugin:fs|exists");
    call("plugin:store|set");
    call("plugin:store|save");
    call("plugin:store|get");
    EXPECT_EQ(answers.size(), 1u) << "pool operations wait for the pool";
    // Each free pool call is a task of its own; a plug-in's in-order calls share one.
    ASSERT_EQ(pool.size(), 3u);
    for (auto& task : pool) task();
    EXPECT_EQ(answers,
              (std::vector<std::string>{"join", "read_dir", "exists", "set", "save", "get"}));

    // Once its queue is empty, the next in-order call starts another task.
    pool.clear();
    // With the store's queue drained, a new in-order call must schedule a fresh task rather than
    // wait on a finished one.
    call("plugin:store|get");
    ASSERT_EQ(pool.size(), 1u);
    pool.front()();
    EXPECT_EQ(answers.back(), "get");
}

TEST(Registry, AnOperationDeclaredTwiceIsRefusedAtRegistration) {
    PluginRegistry registry;
    auto twice = provided_operations("store");
    // Appending "get" a second time makes the table declare one operation twice.
    twice.push_back("get");
    EXPECT_THROW(registry.add(std::make_unique<EchoPlugin>("store", twice)), std::logic_error);
}

// A table and its grants that name different operations fail the registration, whichever side
// has the one the other lacks, and nothing of the plug-in is registered.
TEST(Registry, ATableThatDiffersFromItsGrantsIsRefused) {
    auto store_with = [](std::string_view extra) {
        auto table = provided_operations("store");
        table.push_back(extra);
        return table;
    };
    auto store_without = [](std::string_view left_out) {
        auto table = provided_operations("store");
        std::erase(table, left_out);
        return table;
    };
    struct Case {
        const char* plugin;
        std::vector<std::string_view> table;
        const char* error;
    };
    // Extra operations such as compact or write_file lack grant entries; a plug-in with no grants
    // at all fails on its first operation; a missing save or an empty os table leaves a grant
    // unmatched.
    for (const auto& [plugin, table, error] : std::vector<Case>{
             {"store", store_with("compact"), "operation store|compact has no grant entry"},
             {"store", store_with("write_file"), "operation store|write_file has no grant entry"},
             {"shell", {"execute"}, "operation shell|execute has no grant entry"},
             {"tray", {"new"}, "operation tray|new has no grant entry"},
             {"store", store_without("save"),
              "the grant store|save names no operation of the plug-in"},
             {"os", {}, "the grant os|arch names no operation of the plug-in"},
         }) {
        PluginRegistry registry;
        try {
            registry.add(std::make_unique<EchoPlugin>(plugin, table));
            ADD_FAILURE() << plugin << " was registered";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), error);
        }
        // Not even the operations before the one that failed: they answer as undeclared.
        for (auto operation : table) {
            std::string label = std::string(plugin) + "|" + std::string(operation);
            // Operations whose grant is refused would fail as "not allowed" before lookup, so only
            // granted ones can prove nothing was registered.
            if (check_grant(plugin, operation) == Grant::refused) continue;
            std::optional<Result<json>> answer;
            registry.call("plugin:" + label, json::object(),
                          [&](Result<json> r) { answer.emplace(std::move(r)); });
            ASSERT_TRUE(answer && !answer->ok()) << label;
            EXPECT_EQ(answer->error(), label + " is not supported by this application");
        }
    }
}

// The test area is granted only when the build defines VANTOR_TEST_HOOKS.
TEST(Capabilities, TheTestAreaExistsOnlyInTestingBuilds) {
#ifdef VANTOR_TEST_HOOKS
    EXPECT_EQ(check_grant("test", "answer_dialogs"), Grant::allowed);
#else
    EXPECT_EQ(check_grant("test", "answer_dialogs"), Grant::refused);
#endif
}

} // namespace
} // namespace vantor::shell
