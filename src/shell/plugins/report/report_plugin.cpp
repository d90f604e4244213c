#include "shell/plugins/report/report_plugin.hpp"

#include "common/file_io.hpp"
#include "shell/plugin_args.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>

namespace vantor::shell {

namespace {

using nlohmann::json;

bool ends_with_folded(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    auto end = text.substr(text.size() - tail.size());
    return std::equal(end.begin(), end.end(), tail.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

Result<int> size_arg(const json& args, std::string_view key) {
    auto value = number_arg(args, key);
    if (!value) return Error{value.error()};
    double n = value.value();
    if (!(n >= 1 && n <= 20000) || std::floor(n) != n)
        return Error{std::string(key) + " must be a whole number from 1 to 20000"};
    return static_cast<int>(n);
}

// The picture of an "add_picture" or "save_png" call.
Result<report::FloorPicture> picture_arg(const json& args) {
    auto width = size_arg(args, "width");
    if (!width) return Error{width.error()};
    auto height = size_arg(args, "height");
    if (!height) return Error{height.error()};
    auto rgba = string_arg(args, "rgba");
    if (!rgba) return Error{rgba.error()};
    const std::string& bytes = rgba.value();
    return report::make_picture(width.value(), height.value(),
                                std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

Result<Unit> write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    auto written = files::replace_file(path, std::span(bytes.data(), bytes.size()));
    if (!written) return Error{"could not write " + path + ": " + written.error()};
    return Unit{};
}

} // namespace

std::string suggested_path(std::string_view suggested, std::string_view extension,
                           std::string_view fallback) {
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
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::save;
    request.title = "Export report";
    request.default_path = suggested_path(suggested.value(), ".pdf", "report.pdf");
    request.filters = {{"PDF", {"pdf"}}};
    presenter_->pick(request, [this, respond](Result<std::vector<std::string>> picked) {
        if (!picked) return respond(Error{picked.error()});
        if (picked.value().empty()) return respond(json(nullptr));
        std::string path = picked.value().front();
        if (!ends_with_folded(path, ".pdf")) path += ".pdf";
        std::string id;
        {
            std::lock_guard lock(mutex_);
            id = std::to_string(next_job_++);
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
    auto width = size_arg(args, "width");
    if (!width) return Error{width.error()};
    auto height = size_arg(args, "height");
    if (!height) return Error{height.error()};
    int top = 0;
    if (!member(args, "top").is_null()) {
        auto row = number_arg(args, "top");
        if (!row) return Error{row.error()};
        if (!(row.value() >= 0 && row.value() < height.value()) ||
            std::floor(row.value()) != row.value())
            return Error{"top must be a row of the picture"};
        top = static_cast<int>(row.value());
    }
    auto rgba = string_arg(args, "rgba");
    if (!rgba) return Error{rgba.error()};
    // A band of whole rows from `top` down.
    const std::string& bytes = rgba.value();
    const std::size_t row_bytes = std::size_t(width.value()) * 4;
    if (bytes.empty() || bytes.size() % row_bytes != 0 ||
        std::size_t(top) + bytes.size() / row_bytes > std::size_t(height.value()))
        return Error{"a floor picture's bytes do not match its size"};
    std::lock_guard lock(mutex_);
    auto found = jobs_.find(job.value());
    if (found == jobs_.end()) return Error{"no report is being exported as " + job.value()};
    auto& picture = found->second.pictures[name.value()];
    if (picture.width != width.value() || picture.height != height.value())
        picture = {width.value(), height.value(),
                   std::vector<std::uint8_t>(row_bytes * std::size_t(height.value()))};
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
        found->second.writing = true;
        path = found->second.path;
        pictures = std::move(found->second.pictures);
        cancelled = found->second.cancelled;
    }
    auto finish = [&](Result<json> answer) {
        std::lock_guard lock(mutex_);
        jobs_.erase(job.value());
        return answer;
    };
    json layout = json::parse(text.value(), nullptr, false);
    if (layout.is_discarded()) return finish(Error{"the report is not JSON"});
    auto progress = [this, &job](std::size_t done, std::size_t total) {
        if (events_)
            events_->emit("report-progress",
                          {{"job", job.value()}, {"done", done}, {"total", total}});
    };
    auto bytes = report::render_pdf(layout, pictures, cancelled.get(), progress);
    if (!bytes) return finish(Error{bytes.error()});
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
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::save;
    request.title = "Export floor image";
    request.default_path = suggested_path(suggested.value(), ".png", "floor.png");
    request.filters = {{"PNG", {"png"}}};
    auto shared = std::make_shared<report::FloorPicture>(std::move(picture.value()));
    presenter_->pick(request, [shared, respond,
                               background = background_](Result<std::vector<std::string>> picked) {
        if (!picked) return respond(Error{picked.error()});
        if (picked.value().empty()) return respond(json(nullptr));
        std::string path = picked.value().front();
        if (!ends_with_folded(path, ".png")) path += ".png";
        auto work = [path, shared, respond] {
            auto bytes = report::encode_png(*shared);
            if (!bytes) return respond(Error{bytes.error()});
            if (auto written = write_file(path, bytes.value()); !written)
                return respond(Error{written.error()});
            respond(json(path));
        };
        if (background)
            background(std::move(work));
        else
            work();
    });
}

std::vector<Operation> ReportPlugin::operations() {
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
