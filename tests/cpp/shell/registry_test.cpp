#include "fixtures.hpp"
#include "shell/capabilities.hpp"
#include "shell/plugin_registry.hpp"

namespace vantor::shell {
namespace {

using nlohmann::json;

// Answers with the operation it was called with, or fails when asked to.
class EchoPlugin final : public Plugin {
  public:
    explicit EchoPlugin(std::string name) : name_(std::move(name)) {}
    std::string_view name() const override { return name_; }
    void call(std::string_view operation, const json&, Responder respond) override {
        calls.emplace_back(operation);
        if (operation == "read_file") return respond(Error{"no such file"});
        respond(json(operation));
    }
    std::vector<std::string> calls;

  private:
    std::string name_;
};

class RegistryTest : public ::testing::Test {
  protected:
    RegistryTest() {
        for (const char* name : {"fs", "window", "tray", "store"}) {
            auto plugin = std::make_unique<EchoPlugin>(name);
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
    EXPECT_NE(call("plugin:os|platform").error().find("not loaded"), std::string::npos);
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
