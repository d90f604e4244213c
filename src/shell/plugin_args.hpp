// Reading the arguments of a plug-in operation. Failures are short English texts naming the key;
// the registry puts the operation's name in front of them.
#pragma once

#include "common/result.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::shell {

// A required string member.
Result<std::string> string_arg(const nlohmann::json& args, std::string_view key);
// A string member that may be absent or null.
Result<std::optional<std::string>> optional_string_arg(const nlohmann::json& args,
                                                       std::string_view key);
// A boolean member; absent or null gives `fallback`.
Result<bool> bool_arg(const nlohmann::json& args, std::string_view key, bool fallback);
// A required array of strings.
Result<std::vector<std::string>> string_list_arg(const nlohmann::json& args, std::string_view key);
// A required number.
Result<double> number_arg(const nlohmann::json& args, std::string_view key);

// The optional member `label` names the one window and web view there is, "main": nothing when
// it does, else why not ("there is no <what> named <label>").
std::optional<std::string> refuse_other_label(const nlohmann::json& args, std::string_view what);

// The member `key`, or null when absent (or when `args` is not an object).
const nlohmann::json& member(const nlohmann::json& args, std::string_view key);

} // namespace vantor::shell
