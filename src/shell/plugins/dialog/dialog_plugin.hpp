// The dialog plug-in: file pickers and message boxes for the page. What the user picks becomes
// readable through the file-system plug-in. The dialogs themselves are shown by a presenter: the
// native one, or in testing builds one that takes its answers from the test.
#pragma once

#include "shell/plugin.hpp"
#include "shell/plugins/fs/fs_scope.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantor::shell {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions; // without the dot; "*" for any file
};

struct FileDialogRequest {
    enum class Kind { open, save };
    Kind kind = Kind::open;
    bool multiple = false;
    bool directory = false;
    bool recursive = false; // a picked folder is readable throughout, not only its direct entries
    std::vector<FileFilter> filters;
    std::optional<std::string> default_path;
    std::optional<std::string> title;
};

struct MessageBoxRequest {
    // `replace`: whether to replace the existing file named by `message` (GTK's own question and
    // buttons, in GTK's translation).
    enum class Kind { message, ask, confirm, page_alert, page_confirm, replace };
    Kind kind = Kind::message;
    std::string message;
    std::optional<std::string> title;
    std::string level = "info"; // "info", "warning" or "error"
    std::optional<std::string> ok_label;
    std::optional<std::string> cancel_label;
};

using PickDone = std::function<void(Result<std::vector<std::string>>)>; // empty: cancelled
using BoxDone = std::function<void(Result<bool>)>;                      // true: OK or Yes

class DialogPresenter {
  public:
    virtual ~DialogPresenter() = default;
    // Called once the window exists (the native presenter also takes over the page's alert and
    // confirm here).
    virtual void attach(ShellServices& services) = 0;
    virtual void pick(const FileDialogRequest& request, PickDone done) = 0;
    virtual void show(const MessageBoxRequest& request, BoxDone done) = 0;
};

class DialogPlugin final : public Plugin {
  public:
    DialogPlugin(std::shared_ptr<DialogPresenter> presenter, std::shared_ptr<FsScope> scope)
        : presenter_(std::move(presenter)), scope_(std::move(scope)) {}

    std::string_view name() const override { return "dialog"; }
    void attach(ShellServices& services) override { presenter_->attach(services); }
    // Every operation shows a dialog: all of them run on the UI thread.
    std::vector<Operation> operations() override;

  private:
    OperationHandler file_dialog(FileDialogRequest::Kind kind);
    OperationHandler message_box(MessageBoxRequest::Kind kind);

    std::shared_ptr<DialogPresenter> presenter_;
    std::shared_ptr<FsScope> scope_;
};

// Native file choosers and message boxes; also shows the page's alert and confirm.
std::shared_ptr<DialogPresenter> make_native_dialog_presenter();

// The path a save dialog's answer names: when the filters offer exactly one extension and the
// typed name lacks it, the name with it ("site" -> "site.vt").
std::string with_save_extension(const std::string& path, const std::vector<FileFilter>& filters);

Result<FileDialogRequest> parse_file_dialog(FileDialogRequest::Kind kind,
                                            const nlohmann::json& args);
Result<MessageBoxRequest> parse_message_box(MessageBoxRequest::Kind kind,
                                            const nlohmann::json& args);

} // namespace vantor::shell
