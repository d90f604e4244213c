// The export plug-in: saves a text the page made (a device table as CSV) to a file the user
// chooses in the system's save dialog. The page hands over only the text and a suggested name, so
// it can never name the place the text is written to.
#pragma once

#include "shell/plugin.hpp"
#include "shell/plugins/dialog/dialog_plugin.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace vantor::shell {

// The name the save dialog suggests: the last part of `suggested` (no folders), ".csv" appended
// unless it already ends so (in any letter case); "export.csv" when nothing is left.
std::string csv_file_name(std::string_view suggested);

// Writes `text` to `path` so that a failure leaves the file as it was. A failure names the path.
Result<Unit> write_export(const std::string& path, std::string_view text);

class ExportPlugin final : public Plugin {
  public:
    // The file is written through `background` (inline when it is empty).
    ExportPlugin(std::shared_ptr<DialogPresenter> presenter, BackgroundExecutor background)
        : presenter_(std::move(presenter)), background_(std::move(background)) {}

    std::string_view name() const override { return "export"; }
    // "save_csv" {text, defaultName} → true once written, false when the dialog was cancelled. The
    // dialog opens on the UI thread; the file is written through the background executor.
    std::vector<Operation> operations() override;

  private:
    void save_csv(const nlohmann::json& args, Responder respond);

    std::shared_ptr<DialogPresenter> presenter_;
    BackgroundExecutor background_;
};

} // namespace vantor::shell
