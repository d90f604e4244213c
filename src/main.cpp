// Process entry: builds the asynchronous runtime and runs the application on the main thread.
#include "app/run.hpp"
#include "app/start_path.hpp"
#include "common/report.hpp"
#include "common/runtime.hpp"

#include <cstring>
#include <exception>
#include <memory>

int main(int argc, char** argv) {
    // Built before anything else; if building fails, it is reported and the process exits with 1
    // without running the application.
    std::unique_ptr<vantor::Runtime> runtime;
    try {
        runtime = std::make_unique<vantor::Runtime>();
    } catch (const std::exception& e) {
        vantor::fail("Failed building the Runtime", e.what());
        return 1;
    }
    vantor::app::RunOptions options;
    options.project_path = vantor::app::project_path_argument(argc, argv);
#ifdef VANTOR_TEST_HOOKS
    // In test builds only, "--automation" anywhere among the arguments turns automation on.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
#endif
    // The exit code is the application's, and the runtime, as main's local, outlives run.
    return vantor::app::run(*runtime, options);
}
