/*
 * Exports a report as a PDF and a floor picture as a PNG, both to a path the user picks in a save
 * dialog. A PDF export is a job: choose_pdf opens the dialog and registers the job, add_picture
 * fills its named pictures band by band, write_pdf renders and writes it once, and cancel stops
 * it; jobs_ and next_job_ are shared across these calls and guarded by mutex_, since the last
 * three run on the pool. save_png needs no job: it checks the picture, asks for a path, then
 * encodes and writes, in the background when a runner is set.
 */
#include "shell/plugins/report/report_plugin.hpp"

#include "common/file_io.hpp"
#include "shell/plugin_args.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <span>

namespace vantor::shell {

namespace {

using nlohmann::json;

bool ends_with_folded(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    auto end = text.substr(text.size() - tail.size());
    // Only the text is folded, so tail must be lowercase: "Plan.PDF" ends with ".pdf", but no text
    // ends with ".PDF".
    return std::equal(end.begin(), end.end(), tail.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

Result<int> size_arg(const json& args, std::string_view key) {
    auto value = number_arg(args, key);
    if (!value) return Error{value.error()};
    double n = value.value();
    // Written so NaN fails too; 0, 20001 and 12.5 are refused, while 12.0 becomes 12.
    if (!(n >= 1 && n <= 20000) || std::floor(n) != n)
        return Error{std::string(key) + " must be a whole number from 1 to 20000"};
    return static_cast<int>(n);
}

// A string member's bytes where the arguments hold them: pictures are too large to copy twice.
Result<std::string_view> bytes_arg(const json& args, std::string_view key) {
    const json& value = member(args, key);
    // A non-string value goes through string_arg only to get its usual error message.
    if (!value.is_string()) return Error{string_arg(args, key).error()};
    return std::string_view(value.get_ref<const std::string&>());
}

struct PictureSize {
    int width;
    int height;
};

// The "width" and "height" of an "add_picture" or "save_png" call.
Result<PictureSize> picture_size_arg(const json& args) {
    auto width = size_arg(args, "width");
    if (!width) return Error{width.error()};
    auto height = size_arg(args, "height");
    if (!height) return Error{height.error()};
    return PictureSize{width.value(), height.value()};
}

// The picture of a "save_png" call.
Result<report::FloorPicture> picture_arg(const json& args) {
    auto size = picture_size_arg(args);
    if (!size) return Error{size.error()};
    auto rgba = bytes_arg(args, "rgba");
    if (!rgba) return Error{rgba.error()};
    std::string_view bytes = rgba.value();
    return report::make_picture(size.value().width, size.value().height,
                                std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// A save dialog for a file of `extension` (".pdf"), starting at the page's suggestion.
FileDialogRequest save_request(std::string title, std::string_view suggested,
                               std::string_view extension, std::string_view fallback,
                               std::string filter) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::save;
    request.title = std::move(title);
    request.default_path = suggested_path(suggested, extension, fallback);
    // The filter pattern is the extension without its dot: ".pdf" gives "pdf".
    request.filters = {{std::move(filter), {std::string(extension.substr(1))}}};
    return request;
}

// The path picked in a save dialog with `extension` added when its name lacks it; none when the
// dialog was cancelled.
Result<std::optional<std::string>> picked_path(const Result<std::vector<std::string>>& picked,
                                               std::string_view extension) {
    if (!picked) return Error{picked.error()};
    // An empty list means the dialog was cancelled; of several paths only the first is used.
    if (picked.value().empty()) return std::optional<std::string>();
    std::string path = picked.value().front();
    // "/tmp/plan" becomes "/tmp/plan.pdf"; "/tmp/plan.PDF" is kept as it is.
    if (!ends_with_folded(path, extension)) path += extension;
    return std::optional<std::string>(std::move(path));
}

Result<Unit> write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    auto written = files::replace_file(path, std::span(bytes.data(), bytes.size()));
    if (!written) return Error{"could not write " + path + ": " + written.error()};
    return Unit{};
}

} // namespace

std::string suggested_path(std::string_view suggested, std::string_view extension,
                           std::string_view fallback) {
    // Only the last component is checked: "docs/" and "docs/.." give the fallback alone, dropping
    // the folder, while "docs/plan" becomes "docs/plan.pdf".
    auto slash = suggested.find_last_of('/');
    std::string_view name =
        slash == std::string_view::npos ? suggested : suggested.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::string(fallback);
    std::string path(suggested);
    if (!ends_with_folded(name, extension)) path += extension;
    return path;
}

void ReportPlugin::choose_pdf(const json& args, Responder respond) {
    auto suggested = string_arg(args, "defaultPath");
    if (!suggested) return respond(Error{suggested.error()});
    auto request = save_request("Export report", suggested.value(), ".pdf", "report.pdf", "PDF");
    presenter_->pick(request, [this, respond](Result<std::vector<std::string>> picked) {
        auto chosen = picked_path(picked, ".pdf");
        if (!chosen) return respond(Error{chosen.error()});
        if (!chosen.value()) return respond(json(nullptr));
        const std::string& path = *chosen.value();
        std::string id;
        {
            std::lock_guard lock(mutex_);
            // Ids are texts of a counter taken under the mutex, so no two jobs share one.
            id = std::to_string(next_job_++);
            // The job exists only once a path is picked; a cancelled dialog leaves nothing behind.
            jobs_[id].path = path;
        }
        respond(json{{"job", id}, {"path", path}});
    });
}

Result<json> ReportPlugin::add_picture(const json& args) {
    auto job = string_arg(args, "job");
    if (!job) return Error{job.error()};
    auto name = string_arg(args, "name");
    if (!name) return Error{name.error()};
    auto size = picture_size_arg(args);
    if (!size) return Error{size.error()};
    const auto [width, height] = size.value();
    int top = 0;
    if (!member(args, "top").is_null()) {
        auto row = number_arg(args, "top");
        if (!row) return Error{row.error()};
        // top must be a whole row index inside the picture: with height 50, from 0 to 49.
        if (!(row.value() >= 0 && row.value() < height) || std::floor(row.value()) != row.value())
            return Error{"top must be a row of the picture"};
        top = static_cast<int>(row.value());
    }
    auto rgba = bytes_arg(args, "rgba");
    if (!rgba) return Error{rgba.error()};
    // A band of whole rows from `top` down.
    std::string_view bytes = rgba.value();
    const std::size_t row_bytes = std::size_t(width) * 4;
    // Width 100 gives 400 bytes a row; with height 50 and top 40, 4000 bytes (10 rows) fit
    // exactly, while 4400 bytes (11 rows) do not.
    if (bytes.empty() || bytes.size() % row_bytes != 0 ||
        std::size_t(top) + bytes.size() / row_bytes > std::size_t(height))
        return Error{"a floor picture's bytes do not match its size"};
    std::lock_guard lock(mutex_);
    auto found = jobs_.find(job.value());
    if (found == jobs_.end()) return Error{"no report is being exported as " + job.value()};
    auto& picture = found->second.pictures[name.value()];
    // A new name, or a size other than the one already held, starts a zero-filled picture and
    // drops bands sent for the old size.
    if (picture.width != width || picture.height != height)
        picture = {width, height, std::vector<std::uint8_t>(row_bytes * std::size_t(height))};
    std::copy(bytes.begin(), bytes.end(), picture.rgba.begin() + std::ptrdiff_t(row_bytes * top));
    return json(nullptr);
}

Result<json> ReportPlugin::write_pdf(const json& args) {
    auto job = string_arg(args, "job");
    if (!job) return Error{job.error()};
    auto text = string_arg(args, "report");
    if (!text) return Error{text.error()};
    std::string path;
    report::Pictures pictures;
    std::shared_ptr<std::atomic<bool>> cancelled;
    {
        std::lock_guard lock(mutex_);
        auto found = jobs_.find(job.value());
        if (found == jobs_.end() || found->second.writing)
            return Error{"no report is being exported as " + job.value()};
        // Claiming the job under the lock makes a second write_pdf fail and keeps cancel from
        // erasing it; the pictures are moved out, so rendering runs without holding the lock.
        found->second.writing = true;
        path = found->second.path;
        pictures = std::move(found->second.pictures);
        cancelled = found->second.cancelled;
    }
    // From here on every outcome erases the job, so a job is written at most once.
    auto finish = [&](Result<json> answer) {
        std::lock_guard lock(mutex_);
        jobs_.erase(job.value());
        return answer;
    };
    json layout = json::parse(text.value(), nullptr, false);
    if (layout.is_discarded()) return finish(Error{"the report is not JSON"});
    // Progress goes out as "report-progress" events only when an event sink is set.
    auto progress = [this, &job](std::size_t done, std::size_t total) {
        if (events_)
            events_->emit("report-progress",
                          {{"job", job.value()}, {"done", done}, {"total", total}});
    };
    auto bytes = report::render_pdf(layout, pictures, cancelled.get(), progress);
    if (!bytes) return finish(Error{bytes.error()});
    // A cancel that arrives while rendering sets the shared flag; the rendered bytes are then
    // dropped and nothing is written.
    if (cancelled->load()) return finish(Error{"cancelled"});
    if (auto written = write_file(path, bytes.value()); !written)
        return finish(Error{written.error()});
    return finish(json(path));
}

Result<json> ReportPlugin::cancel(const json& args) {
    auto job = string_arg(args, "job");
    if (!job) return Error{job.error()};
    std::lock_guard lock(mutex_);
    auto found = jobs_.find(job.value());
    // An unknown or already finished job is not an error, so cancelling twice is harmless.
    if (found == jobs_.end()) return json(nullptr);
    found->second.cancelled->store(true);
    // A job still collecting pictures goes at once; one being written goes when its layout stops.
    if (!found->second.writing) jobs_.erase(found);
    return json(nullptr);
}

void ReportPlugin::save_png(const json& args, Responder respond) {
    auto suggested = string_arg(args, "defaultPath");
    if (!suggested) return respond(Error{suggested.error()});
    auto picture = picture_arg(args);
    if (!picture) return respond(Error{picture.error()});
    auto request =
        save_request("Export floor image", suggested.value(), ".png", "floor.png", "PNG");
    // Shared, so the dialog callback and the background work both hold the picture without copying
    // its bytes.
    auto shared = std::make_shared<report::FloorPicture>(std::move(picture.value()));
    presenter_->pick(request, [shared, respond,
                               background = background_](Result<std::vector<std::string>> picked) {
        auto chosen = picked_path(picked, ".png");
        if (!chosen) return respond(Error{chosen.error()});
        if (!chosen.value()) return respond(json(nullptr));
        auto work = [path = *chosen.value(), shared, respond] {
            auto bytes = report::encode_png(*shared);
            if (!bytes) return respond(Error{bytes.error()});
            if (auto written = write_file(path, bytes.value()); !written)
                return respond(Error{written.error()});
            respond(json(path));
        };
        // Without a background runner, encoding and writing run on the thread that delivered the
        // dialog's answer.
        if (background)
            background(std::move(work));
        else
            work();
    });
}

std::vector<Operation> ReportPlugin::operations() {
    // The two dialog operations run on the UI thread and the three job steps on the pool.
    return {
        {"choose_pdf", RunsOn::ui,
         [this](const json& args, Responder respond) { choose_pdf(args, std::move(respond)); }},
        {"add_picture", RunsOn::pool,
         answer_with([this](const json& args) { return add_picture(args); })},
        {"write_pdf", RunsOn::pool,
         answer_with([this](const json& args) { return write_pdf(args); })},
        {"cancel", RunsOn::pool, answer_with([this](const json& args) { return cancel(args); })},
        {"save_png", RunsOn::ui,
         [this](const json& args, Responder respond) { save_png(args, std::move(respond)); }},
    };
}

} // namespace vantor::shell
