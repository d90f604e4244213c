#include "shell/capabilities.hpp"

#include <algorithm>
#include <initializer_list>

namespace vantor::shell {

namespace {

// `operations` are what the plug-in of that name must declare, each of them and nothing else;
// `unprovided` are granted but provided by nothing, and answered as not supported.
struct Area {
    std::string_view plugin;
    std::initializer_list<std::string_view> operations;
    std::initializer_list<std::string_view> unprovided = {};
};

// The one capability of the window "main".
const std::initializer_list<Area> grants = {
    {"app",
     {"name", "version", "identifier", "bundle_type", "shell_version"},
     {"register_listener", "remove_listener"}},
    {"clipboard", {"write_text"}},
    {"dialog", {"ask", "confirm", "message", "open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"fs",
     {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
      "read_text_file_lines_next"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"os", {"arch", "exe_extension", "family", "locale", "type", "platform", "version"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"store",
     {"load", "get_store", "get", "set", "has", "delete", "clear", "reset", "keys", "values",
      "entries", "length", "reload", "save"}},
    {"webview",
     {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
    {"window",
     {"get_all_windows",
      "show_project",
      "available_monitors",
      "current_monitor",
      "primary_monitor",
      "monitor_from_point",
      "cursor_position",
      "inner_position",
      "outer_position",
      "inner_size",
      "outer_size",
      "scale_factor",
      "theme",
      "title",
      "is_always_on_top",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "close",
      "minimize",
      "maximize",
      "unmaximize",
      "toggle_maximize",
      "start_dragging",
      "intercept_close",
      "acknowledge_close"}},
    // Saving a text the page made to a file the user chooses in the save dialog.
    {"export", {"save_csv"}},
    // The PDF report and the floor pictures, to files the user chooses in the save dialog.
    {"report", {"choose_pdf", "add_picture", "write_pdf", "cancel", "save_png"}},
#ifdef VANTOR_TEST_HOOKS
    // Testing builds only: the dialog answer queue, the records of what was shown or opened, and
    // a page made to hang.
    {"test",
     {"answer_dialogs", "dialogs", "opened", "clipboard_text", "reset", "spin_page", "started"}},
#endif
    // Granted by default; nothing in this application provides them.
    {"image", {}, {"new", "from_bytes", "from_path", "rgba", "size"}},
    {"menu",
     {},
     {"new",
      "create_default",
      "append",
      "prepend",
      "insert",
      "remove",
      "remove_at",
      "get",
      "items",
      "text",
      "set_text",
      "is_enabled",
      "set_enabled",
      "is_checked",
      "set_checked",
      "set_accelerator",
      "set_icon",
      "popup",
      "set_as_app_menu",
      "set_as_window_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_windows_menu_for_nsapp"}},
    {"resources", {}, {"close"}},
    {"tray",
     {},
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
      "set_visible"}},
};

bool lists(std::initializer_list<std::string_view> operations, std::string_view operation) {
    return std::find(operations.begin(), operations.end(), operation) != operations.end();
}

} // namespace

Grant check_grant(std::string_view plugin, std::string_view operation) {
    for (const auto& area : grants) {
        if (area.plugin != plugin) continue;
        if (lists(area.operations, operation) || lists(area.unprovided, operation))
            return Grant::allowed;
    }
    return Grant::refused;
}

std::vector<std::string_view> provided_operations(std::string_view plugin) {
    for (const auto& area : grants)
        if (area.plugin == plugin) return {area.operations.begin(), area.operations.end()};
    return {};
}

} // namespace vantor::shell
