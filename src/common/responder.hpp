// The one answer of a call from the page: a JSON value, or the error string its promise rejects
// with. May be invoked from any thread, exactly once.
#pragma once

#include "common/result.hpp"

#include <functional>
#include <nlohmann/json.hpp>

namespace vantor {

using Responder = std::function<void(Result<nlohmann::json>)>;

} // namespace vantor
