// Where the application keeps its files per user, by the XDG base directory rules. One rule for
// everyone who asks: the pass-phrase setting is read where the page's app_config_dir points and
// where the rule that hides it from the page looks.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vantor {

// The application's own folder name under each base directory.
inline constexpr std::string_view app_identifier = "com.vantor.app";

// `variable` when it holds an absolute path, else `$HOME/<below_home>`; nothing when neither is
// absolute (a relative base directory is ignored, as the XDG rules ask).
std::optional<std::filesystem::path> xdg_base(const char* variable, std::string_view below_home);

// $XDG_CONFIG_HOME/com.vantor.app, else $HOME/.config/com.vantor.app.
std::optional<std::filesystem::path> config_directory();

} // namespace vantor
