// Where a path really leads: "..", "." and symbolic links resolved against the file system, so
// that an access check sees the file that would be opened and not the text that names it.
#pragma once

#include "common/result.hpp"

#include <string>
#include <string_view>

namespace vantor::shell {

// Resolves an absolute path. Every existing component is followed through symbolic links; the
// part from the first missing component on is folded lexically (it cannot be a link). Refuses
// relative paths, paths with NUL bytes and link loops.
Result<std::string> resolve_physical(std::string_view path);

// True when `path` is `dir` itself or lies below it; both already resolved.
bool is_within(std::string_view path, std::string_view dir);
// True when `path` lies directly inside `dir` (one level below it).
bool is_child_of(std::string_view path, std::string_view dir);

} // namespace vantor::shell
