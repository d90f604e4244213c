#include "app/run.hpp"

#include "app/dispatcher.hpp"
#include "app/parts.hpp"
#include "app/setup.hpp"
#include "common/report.hpp"
#include "recovery/store.hpp"
#include "shell/assets.hpp"
#include "shell/plugins/clipboard/clipboard_plugin.hpp"
#include "shell/plugins/dialog/dialog_plugin.hpp"
#include "shell/plugins/export/export_plugin.hpp"
#include "shell/plugins/fs/fs_plugin.hpp"
#include "shell/plugins/fs/fs_scope.hpp"
#include "shell/plugins/opener/opener_plugin.hpp"
#include "shell/plugins/os/os_plugin.hpp"
#include "shell/plugins/persisted_scope/persisted_scope.hpp"
#include "shell/plugins/report/report_plugin.hpp"
#include "shell/plugins/store/store_plugin.hpp"
#include "shell/shell.hpp"
#include "shell/single_instance.hpp"
#include "vt/container.hpp"
#include "vt/passphrase.hpp"

#include <boost/asio/post.hpp>

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace vantor::app {

namespace {

constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

shell::Context make_context() {
    shell::Context context;
    for (const char* icon : {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png"}) {
        const auto* asset = shell::find_asset(icon);
        if (!asset) throw std::runtime_error(std::string("missing icon ") + icon);
        auto bytes = shell::asset_bytes(*asset);
        if (!bytes) throw std::runtime_error(std::string("damaged icon ") + icon);
        context.icons.push_back(std::move(*bytes));
    }
    return context;
}

// The context is built on a thread of its own with an 8 MiB stack; its construction may need
// more stack than the main thread's default leaves.
shell::Context build_context() {
    struct Job {
        std::optional<shell::Context> context;
        std::string failure;
    } job;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, context_stack_size);
    pthread_t thread;
    int rc = pthread_create(
        &thread, &attr,
        [](void* data) -> void* {
            auto* job = static_cast<Job*>(data);
            try {
                job->context = make_context();
            } catch (const std::exception& e) {
                job->failure = e.what();
            } catch (...) {
                job->failure = "unknown failure";
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        fail("unable to create thread with 8MiB stack", std::strerror(rc));
        std::exit(1);
    }
    pthread_join(thread, nullptr);
    if (!job.context) {
        fail("the generated application context failed during its creation", job.failure);
        std::exit(101);
    }
    return std::move(*job.context);
}

} // namespace

int run(Runtime& runtime, const RunOptions& options) {
    // A project this user already has open in another window: that window comes to the front.
    std::string instance_socket;
    if (options.project_path) {
        instance_socket = shell::instance_socket(*options.project_path);
        if (!instance_socket.empty() && shell::bring_instance_forward(instance_socket)) {
            print_line(stdout, "the project is open in another window: brought it to the front");
            return 0;
        }
    }
    if (auto problem = vt::check_passphrase_setting()) print_line(stderr, *problem);

    shell::Shell shell(shell::ShellOptions{options.automation});
    shell::BackgroundExecutor background = [&runtime](std::function<void()> work) {
        asio::post(runtime.blocking(), std::move(work));
    };
    shell.set_background_executor(background);
    shell.set_instance_socket(std::move(instance_socket));

    // What the user picks in a dialog becomes readable, in this run and the next ones.
    auto scope = std::make_shared<shell::FsScope>();
    // The settings hold the project pass phrase: never readable from the page.
    if (auto config = config_directory()) scope->withhold((*config / vt::settings_file).string());
    auto parts = desktop_parts();

    shell.add_plugin(shell::make_clipboard_plugin());
    shell.add_plugin(std::make_unique<shell::StorePlugin>());
    auto report = std::make_unique<shell::ReportPlugin>(parts.dialogs, background);
    shell.set_setup_hook([&runtime, report = report.get()](std::shared_ptr<EventSink> events) {
        report->set_events(events);
        start_services(runtime, std::move(events));
    });
    shell.add_plugin(std::make_unique<shell::DialogPlugin>(parts.dialogs, scope));
    shell.add_plugin(std::make_unique<shell::FsPlugin>(scope));
    shell.add_plugin(std::make_unique<shell::PersistedScopePlugin>(scope));
    shell.add_plugin(std::make_unique<shell::OsPlugin>());
    shell.add_plugin(std::make_unique<shell::OpenerPlugin>(parts.launcher));
    shell.add_plugin(std::make_unique<shell::ExportPlugin>(parts.dialogs, background));
    shell.add_plugin(std::move(report));
    for (auto& plugin : parts.plugins) shell.add_plugin(std::move(plugin));
    // This run's recovery files: kept unless the run ends cleanly.
    std::shared_ptr<recovery::RecoveryStore> recovery;
    if (auto dir = recovery::recovery_directory())
        recovery = std::make_shared<recovery::RecoveryStore>(*dir);
    // The file server serves what `add_file` registers to the whole network: only files the
    // page could read itself.
    auto dispatcher = std::make_shared<Dispatcher>(
        runtime,
        [scope](const std::string& path) { return shell::read_file_in_scope(*scope, path); },
        options.project_path, recovery);
    shell.set_command_handler(
        [dispatcher](std::string_view name, nlohmann::json args, Responder respond) {
            return dispatcher->dispatch(name, std::move(args), std::move(respond));
        });

    shell::Context context = build_context();
    auto result = shell.run(context);
    if (!result) {
        fail("error while running the application", result.error());
        return 1;
    }
    if (shell.closed_by_force()) return 1;
    // The page has had its say about unsaved work: nothing is left to recover.
    if (recovery) recovery->end_cleanly();
    return 0;
}

} // namespace vantor::app
