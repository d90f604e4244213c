// Testing builds only: the test's door into the application. CMake builds this plug-in, the
// scripted dialogs and the recording launcher only with VANTOR_TEST_HOOKS=ON.
#pragma once

#include "shell/plugin.hpp"
#include "shell/plugins/dialog/dialog_plugin.hpp"
#include "shell/plugins/test/test_seam.hpp"

#include <memory>

namespace vantor::shell {

// Like the native presenter, but file choosers return the test's queued paths, and message boxes
// (shown for real) are answered with the test's queued buttons.
std::shared_ptr<DialogPresenter> make_scripted_dialog_presenter(std::shared_ptr<TestSeam> seam);
// The "test" plug-in: the page-side door to the seam.
std::unique_ptr<Plugin> make_test_plugin(std::shared_ptr<TestSeam> seam);

} // namespace vantor::shell
