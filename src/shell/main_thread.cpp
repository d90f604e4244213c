#include "shell/main_thread.hpp"

#include "common/report.hpp"

#include <glib.h>

#include <cstdio>
#include <memory>

namespace vantor::shell {

namespace {

using Task = std::function<void()>;

gboolean run_task(gpointer data) {
    try {
        (*static_cast<Task*>(data))();
    } catch (const std::exception& e) {
        fail("UI task failed", e.what());
    } catch (...) {
        print_line(stderr, "UI task failed");
    }
    return G_SOURCE_REMOVE;
}

void drop_task(gpointer data) { std::unique_ptr<Task>(static_cast<Task*>(data)); }

} // namespace

void post_to_ui(std::function<void()> fn) {
    auto task = std::make_unique<Task>(std::move(fn));
    // Always queued, never run inline, so callers on the UI thread see no re-entrancy.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, task.release(), drop_task);
}

} // namespace vantor::shell
