// The report plug-in: the PDF report and the floor pictures as PNG, written to files the user
// chooses in the system's save dialog. The page hands over what goes into the file and a
// suggested name; it never names the place a file is written to.
//
// A report is a job: "choose_pdf" asks where it goes and opens the job, "add_picture" hands over
// each floor's picture as the page draws it, "write_pdf" lays the report out and writes it
// (whole or not at all), "cancel" stops a job at any point and writes nothing.
#pragma once

#include "report/report_pdf.hpp"
#include "shell/plugin.hpp"
#include "shell/plugins/dialog/dialog_plugin.hpp"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vantor::shell {

// The path the save dialog starts at: `suggested` as it is when it ends in `extension` (".pdf",
// any letter case), else with it appended; `fallback` when it names no file.
std::string suggested_path(std::string_view suggested, std::string_view extension,
                           std::string_view fallback);

class ReportPlugin final : public Plugin {
  public:
    // Files are written through `background` (inline when it is empty).
    ReportPlugin(std::shared_ptr<DialogPresenter> presenter, BackgroundExecutor background)
        : presenter_(std::move(presenter)), background_(std::move(background)) {}

    std::string_view name() const override { return "report"; }
    // Where "report-progress" goes; set once, before the page loads.
    void set_events(std::shared_ptr<EventSink> events) { events_ = std::move(events); }
    // "choose_pdf" {defaultPath} → {job, path}, or null when the dialog was cancelled;
    // "add_picture" {job, name, width, height, top, rgba} → null (rgba: the bytes of whole rows
    // from row `top`, 0 when absent: a picture may come in bands);
    // "write_pdf" {job, report} → the path written (report: the layout's JSON text); while it
    // lays out, the event "report-progress" {job, done, total} follows its sections;
    // "cancel" {job} → null; "save_png" {defaultPath, width, height, rgba} → the path written,
    // or null when the dialog was cancelled.
    std::vector<Operation> operations() override;

  private:
    struct Job {
        std::string path;
        report::Pictures pictures;
        bool writing = false;
        std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    };

    void choose_pdf(const nlohmann::json& args, Responder respond);
    Result<nlohmann::json> add_picture(const nlohmann::json& args);
    Result<nlohmann::json> write_pdf(const nlohmann::json& args);
    Result<nlohmann::json> cancel(const nlohmann::json& args);
    void save_png(const nlohmann::json& args, Responder respond);

    std::shared_ptr<DialogPresenter> presenter_;
    BackgroundExecutor background_;
    std::shared_ptr<EventSink> events_;
    std::mutex mutex_;
    std::map<std::string, Job> jobs_;
    unsigned long next_job_ = 1;
};

} // namespace vantor::shell
