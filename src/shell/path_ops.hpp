// Path text operations for the page, as Node's `path.posix` defines them (repeated slashes are
// always folded, though): purely lexical, touching no file.
#pragma once

#include "common/file_io.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::shell::paths {

bool is_absolute(std::string_view path);
using files::segments;
// Removes "." and empty segments and folds ".." lexically; keeps a trailing slash. "" gives ".".
std::string normalize(std::string_view path);
// The non-empty parts joined with "/" and normalised; no parts gives ".".
std::string join(const std::vector<std::string>& parts);
// The parts resolved right to left into an absolute path, starting from `cwd`; no trailing slash.
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);
// The last segment (trailing slashes ignored), without `suffix` when it ends with it.
std::string basename(std::string_view path, std::optional<std::string_view> suffix = std::nullopt);
// (dirname is `files::parent_directory`.)
// From the last "." of the last segment (".vt"); "" when there is none or the name starts with it.
std::string extname(std::string_view path);

} // namespace vantor::shell::paths
