// Path text operations for the page, as Node's `path.posix` defines them (repeated slashes are
// always folded, though): purely lexical, touching no file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::shell::paths {

bool is_absolute(std::string_view path);
// The non-empty parts between slashes ("/a//b/" gives "a", "b"); views into `path`.
std::vector<std::string_view> segments(std::string_view path);
// Removes "." and empty segments and folds ".." lexically; keeps a trailing slash. "" gives ".".
std::string normalize(std::string_view path);
// The non-empty parts joined with "/" and normalised; no parts gives ".".
std::string join(const std::vector<std::string>& parts);
// The parts resolved right to left into an absolute path, starting from `cwd`; no trailing slash.
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);
// The last segment (trailing slashes ignored), without `suffix` when it ends with it.
std::string basename(std::string_view path, std::optional<std::string_view> suffix = std::nullopt);
std::string dirname(std::string_view path);
// From the last "." of the last segment (".vt"); "" when there is none or the name starts with it.
std::string extname(std::string_view path);

} // namespace vantor::shell::paths
