// The project pass phrase: a host setting that forms the project-file key, and `KEY`, the
// process-wide key cell filled from it on first use.
//
// The phrase comes from the member `projectPassphrase` of settings.json in the application's
// configuration directory; without that file or member the built-in default phrase is used.
#pragma once

#include "common/result.hpp"
#include "common/settings.hpp"
#include "common/user_dirs.hpp"
#include "vt/seal.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantor::vt {

inline constexpr std::string_view default_passphrase = "Vantor-Plan-Key-18";
using settings::settings_file;

// The phrase configured in `config_dir`/settings.json, or the default one.
Result<std::string> read_passphrase_setting(const std::optional<std::filesystem::path>& config_dir);

// The phrase's bytes followed by zero bytes up to 32; a longer phrase is refused, never cut.
Result<Key> key_from_passphrase(std::string_view phrase);

// Checks the pass-phrase setting at start-up; the text to print on standard error when the
// configured phrase cannot be used, nothing when it can.
std::optional<std::string> check_passphrase_setting();

// `KEY`: filled once, on first use, from the setting; afterwards only read.
const Result<Key>& project_key();

} // namespace vantor::vt
