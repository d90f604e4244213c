// Where a path really leads (`files::resolve_physical`) and the containment tests an access check
// makes on resolved paths.
#pragma once

#include "common/file_io.hpp"

#include <string_view>

namespace vantor::shell {

using files::resolve_physical;

// True when `path` is `dir` itself or lies below it; both already resolved.
bool is_within(std::string_view path, std::string_view dir);
// True when `path` lies directly inside `dir` (one level below it).
bool is_child_of(std::string_view path, std::string_view dir);

} // namespace vantor::shell
