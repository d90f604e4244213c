/*
 * Turns the page's save_csv request into a save dialog and a file write. The text and the
 * suggested name are checked, and the name is cut down to a bare CSV file name. The dialog is then
 * opened through the presenter, and its answer leads to an error, to false on cancel, or to the
 * text being written at the chosen path. The write runs on the background executor when one was
 * given, and otherwise inline in the dialog's callback.
 */
#include "shell/plugins/export/export_plugin.hpp"

#include "common/file_io.hpp"
#include "shell/plugin_args.hpp"

#include <algorithm>
#include <cctype>
#include <span>

namespace vantor::shell {

namespace {

// Only the last four characters are compared, and only the name's side is lowered because `ext` is
// already lowercase. So "a.CSV" and "b.Csv" match, while "csv" is too short to.
bool ends_with_csv(std::string_view name) {
    constexpr std::string_view ext = ".csv";
    if (name.size() < ext.size()) return false;
    auto tail = name.substr(name.size() - ext.size());
    return std::equal(tail.begin(), tail.end(), ext.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

} // namespace

// Examples: "reports/Table.CSV" is cut to "Table.CSV", which keeps its ending. "data" becomes
// "data.csv". "dir/" leaves nothing and so becomes "export.csv", as do "." and "..".
std::string csv_file_name(std::string_view suggested) {
    if (auto slash = suggested.find_last_of('/'); slash != std::string_view::npos)
        suggested.remove_prefix(slash + 1);
    if (suggested.empty() || suggested == "." || suggested == "..") return "export.csv";
    std::string name(suggested);
    if (!ends_with_csv(name)) name += ".csv";
    return name;
}

Result<Unit> write_export(const std::string& path, std::string_view text) {
    // The string's characters are viewed as bytes in place, without a copy, for replace_file.
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    auto written = files::replace_file(path, bytes);
    if (!written) return Error{"could not write " + path + ": " + written.error()};
    return Unit{};
}

void ExportPlugin::save_csv(const nlohmann::json& args, Responder respond) {
    auto text = string_arg(args, "text");
    if (!text) return respond(Error{text.error()});
    auto suggested = string_arg(args, "defaultName");
    if (!suggested) return respond(Error{suggested.error()});

    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::save;
    request.title = "Export CSV";
    request.default_path = csv_file_name(suggested.value());
    request.filters = {{"CSV", {"csv"}}};
    // The text is held by a shared_ptr so the dialog callback and the later write share one
    // string, however often those lambdas are copied.
    auto shared_text = std::make_shared<std::string>(std::move(text.value()));
    presenter_->pick(request, [shared_text, respond,
                               background = background_](Result<std::vector<std::string>> picked) {
        if (!picked) return respond(Error{picked.error()});
        // An empty pick is a cancelled dialog. Of a non-empty pick, only the first path is
        // written.
        if (picked.value().empty()) return respond(nlohmann::json(false));
        auto work = [path = picked.value().front(), shared_text, respond] {
            auto written = write_export(path, *shared_text);
            if (!written) return respond(Error{written.error()});
            respond(nlohmann::json(true));
        };
        if (background)
            background(std::move(work));
        else
            work();
    });
}

std::vector<Operation> ExportPlugin::operations() {
    return {{"save_csv", RunsOn::ui, [this](const nlohmann::json& args, Responder respond) {
                 save_csv(args, std::move(respond));
             }}};
}

} // namespace vantor::shell
