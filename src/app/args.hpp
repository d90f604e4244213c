// Typed extraction of command arguments from the page's argument object. Free of GTK so that it
// can be fuzzed on its own.
#pragma once

#include "common/result.hpp"
#include "coverage/points.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vantor::app {

using Bytes = std::vector<std::uint8_t>;

// Reads argument `key` of `command` from `args` as T, or answers the argument error naming the
// key, the command and the reason. T is one of std::string, Bytes, float, Point3d, Rotate.
template <class T>
Result<T> extract_arg(const nlohmann::json& args, std::string_view command, std::string_view key);

// As extract_arg, but a string argument is moved out of `args` rather than copied (a project
// document may be tens of megabytes). `args` keeps every other member as it was.
template <class T>
Result<T> take_arg(nlohmann::json& args, std::string_view command, std::string_view key) {
    if constexpr (std::is_same_v<T, std::string>) {
        if (args.is_object())
            if (auto it = args.find(key); it != args.end() && it->is_string())
                return std::move(it->template get_ref<std::string&>());
    }
    return extract_arg<T>(args, command, key);
}

// Why a JSON value does not convert to T (empty when it does); exposed for the tests.
std::string describe_json(const nlohmann::json& value);

} // namespace vantor::app
