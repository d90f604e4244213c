/*
 * Reads typed members out of a JSON argument object, each reader returning either the value or a
 * short error text that names the key in backquotes. Every reader goes through `member`, so an
 * absent key, an explicit null and an `args` that is not an object are all handled the same way.
 * Required readers report these cases as missing, and optional readers give nothing or the
 * fallback. `refuse_other_label` is built on `optional_string_arg` and accepts only the label
 * "main".
 */
#include "shell/plugin_args.hpp"

namespace vantor::shell {

namespace {

std::string quoted(std::string_view key) { return "`" + std::string(key) + "`"; }

} // namespace

const nlohmann::json& member(const nlohmann::json& args, std::string_view key) {
    // A function-local static gives absent keys a reference that outlives the call, so callers can
    // hold the returned reference safely.
    static const nlohmann::json null_value;
    if (!args.is_object()) return null_value;
    auto it = args.find(key);
    return it == args.end() ? null_value : *it;
}

Result<std::string> string_arg(const nlohmann::json& args, std::string_view key) {
    const auto& value = member(args, key);
    // An explicit JSON null counts as missing, the same as an absent key.
    if (value.is_null()) return Error{"missing argument " + quoted(key)};
    if (!value.is_string()) return Error{quoted(key) + " must be a string"};
    return value.get<std::string>();
}

Result<std::optional<std::string>> optional_string_arg(const nlohmann::json& args,
                                                       std::string_view key) {
    const auto& value = member(args, key);
    if (value.is_null()) return std::optional<std::string>{};
    if (!value.is_string()) return Error{quoted(key) + " must be a string"};
    return std::optional<std::string>{value.get<std::string>()};
}

Result<bool> bool_arg(const nlohmann::json& args, std::string_view key, bool fallback) {
    const auto& value = member(args, key);
    if (value.is_null()) return fallback;
    if (!value.is_boolean()) return Error{quoted(key) + " must be true or false"};
    return value.get<bool>();
}

Result<std::vector<std::string>> string_list_arg(const nlohmann::json& args, std::string_view key) {
    const auto& value = member(args, key);
    if (value.is_null()) return Error{"missing argument " + quoted(key)};
    if (!value.is_array()) return Error{quoted(key) + " must be a list of strings"};
    std::vector<std::string> out;
    for (const auto& item : value) {
        // A single non-string item fails the whole list, and nothing collected so far is returned.
        if (!item.is_string()) return Error{quoted(key) + " must be a list of strings"};
        out.push_back(item.get<std::string>());
    }
    return out;
}

Result<double> number_arg(const nlohmann::json& args, std::string_view key) {
    const auto& value = member(args, key);
    if (value.is_null()) return Error{"missing argument " + quoted(key)};
    if (!value.is_number()) return Error{quoted(key) + " must be a number"};
    // Integers and floating-point values both pass `is_number` and come back as double.
    return value.get<double>();
}

std::optional<std::string> refuse_other_label(const nlohmann::json& args, std::string_view what) {
    auto label = optional_string_arg(args, "label");
    // A `label` that is present but not a string is refused with the reader's own error text.
    if (!label) return label.error();
    // An absent or null label counts as "main". For example, {"label":"side"} with `what` "window"
    // gives "there is no window named side".
    if (label.value() && *label.value() != "main")
        return "there is no " + std::string(what) + " named " + *label.value();
    return std::nullopt;
}

} // namespace vantor::shell
