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
    std::vector<Operation> operations() override {
        std::vector<Operation> table;
        for (auto operation : operations_)
            table.push_back(
                {operation, runs_on_, [this, operation](const json&, Responder respond) {
                     calls.emplace_back(operation);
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
            auto plugin = std::make_unique<EchoPlugin>(
                name, std::string_view(name) == "tray"
                          ? std::vector<std::string_view>{}
                          : std::vector<std::string_view>{"read_file", "start_dragging", "load"});
            plugins.push_back(plugin.get());
            registry.add(std::move(plugin));
        }
    }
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
    EXPECT_EQ(plugins[0]->calls, std::vector<std::string>{});
    EXPECT_EQ(plugins[1]->calls, std::vector<std::string>{"start_dragging"});
    EXPECT_TRUE(plugins[2]->calls.empty()) << "unsupported operations never reach a plug-in";
}

TEST_F(RegistryTest, APluginsErrorNamesTheOperation) {
    EXPECT_EQ(call("plugin:fs|read_file").error(), "fs|read_file: no such file");
    // No plug-in of that name is registered: no table holds the operation.
    EXPECT_EQ(call("plugin:os|platform").error(),
              "os|platform is not supported by this application");
}

TEST(Registry, RunsEachOperationWhereItsEntrySays) {
    PluginRegistry registry;
    std::vector<std::function<void()>> pool;
    registry.set_background([&](std::function<void()> work) { pool.push_back(std::move(work)); });
    registry.add(std::make_unique<EchoPlugin>("path", std::vector<std::string_view>{"join"}));
    registry.add(std::make_unique<EchoPlugin>(
        "fs", std::vector<std::string_view>{"read_dir", "exists"}, RunsOn::pool));
    registry.add(std::make_unique<EchoPlugin>(
        "store", std::vector<std::string_view>{"set", "save", "get"}, RunsOn::pool_in_order));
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
    call("plugin:store|get");
    ASSERT_EQ(pool.size(), 1u);
    pool.front()();
    EXPECT_EQ(answers.back(), "get");
}

TEST(Registry, AnOperationDeclaredTwiceIsRefusedAtRegistration) {
    PluginRegistry registry;
    EXPECT_THROW(registry.add(std::make_unique<EchoPlugin>(
                     "store", std::vector<std::string_view>{"get", "get"})),
                 std::logic_error);
}

TEST(Capabilities, TheTestAreaExistsOnlyInTestingBuilds) {
#ifdef VANTOR_TEST_HOOKS
    EXPECT_EQ(check_grant("test", "answer_dialogs"), Grant::allowed);
#else
    EXPECT_EQ(check_grant("test", "answer_dialogs"), Grant::refused);
#endif
}

} // namespace
} // namespace vantor::shell
