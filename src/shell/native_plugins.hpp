// The plug-ins and helpers that need the desktop toolkit, made behind a GTK-free interface so
// that the application can register them without seeing GTK.
#pragma once

#include "shell/dialog_plugin.hpp"
#include "shell/opener_plugin.hpp"
#include "shell/path_plugin.hpp"
#include "shell/plugin.hpp"
#include "shell/test_seam.hpp"

#include <memory>

namespace vantor::shell {

std::unique_ptr<Plugin> make_clipboard_plugin();
std::unique_ptr<Plugin> make_window_plugin();
std::unique_ptr<Plugin> make_webview_plugin();

// Native file choosers and message boxes; also shows the page's alert and confirm.
std::shared_ptr<DialogPresenter> make_native_dialog_presenter();
// Opens addresses in the default application and shows files in the file manager.
std::shared_ptr<Launcher> make_desktop_launcher();
// The user's directories as the desktop names them.
UserDirLookup desktop_user_dirs();

#ifdef VANTOR_TEST_HOOKS
// Like the native presenter, but file choosers return the test's queued paths, and message boxes
// (shown for real) are answered with the test's queued buttons.
std::shared_ptr<DialogPresenter> make_scripted_dialog_presenter(std::shared_ptr<TestSeam> seam);
// The "test" plug-in: the page-side door to the seam.
std::unique_ptr<Plugin> make_test_plugin(std::shared_ptr<TestSeam> seam);
#endif

} // namespace vantor::shell
