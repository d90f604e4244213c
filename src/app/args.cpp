/*
 * Converts members of the page's JSON argument object into typed values, or into one error text
 * naming the key, the command and the reason the value did not fit. Each converter returns a value
 * together with a reason string that is empty on success. convert<T> selects the converter and
 * extract_arg wraps a non-empty reason into an Error. Error texts quote offending values through
 * describe_json, which shortens long strings while keeping them valid UTF-8.
 */
#include "app/args.hpp"

#include <cmath>
#include <limits>

namespace vantor::app {

namespace {

using coverage::Point3d;
using coverage::Rotate;
using nlohmann::json;

// The reason of a conversion failure, or nothing.
template <class T> struct Converted {
    // An empty reason means `value` holds the conversion; otherwise `value` is
    // default-constructed.
    T value{};
    std::string reason;
};

std::string abbreviate(std::string text) {
    constexpr std::size_t limit = 64;
    // Up to 64 bytes are kept whole. If byte 64 continues a character that began at byte 63, cut
    // moves back to 63 and that whole character is dropped.
    if (text.size() <= limit) return text;
    // Cut before a UTF-8 continuation byte's sequence, never inside it: the error text travels
    // back to the page as JSON, which must stay valid UTF-8.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}

std::string mismatch(const json& found, std::string_view expected) {
    return "invalid type: " + describe_json(found) + ", expected " + std::string(expected);
}

Converted<std::string> to_string(const json& v) {
    if (!v.is_string()) return {{}, mismatch(v, "a string")};
    return {v.get<std::string>(), {}};
}

Converted<Bytes> to_bytes(const json& v) {
    if (!v.is_array()) return {{}, mismatch(v, "an array of integers 0-255")};
    Bytes out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        const json& e = v[i];
        // Unsigned integers up to 255 and signed integers 0 to 255 pass. Floats such as 1.0,
        // booleans and strings are rejected with the index of the first bad element.
        bool in_range =
            (e.is_number_unsigned() && e.get<std::uint64_t>() <= 255) ||
            (e.is_number_integer() && e.get<std::int64_t>() >= 0 && e.get<std::int64_t>() <= 255);
        if (!in_range)
            return {{},
                    "invalid value at index " + std::to_string(i) + ": " + describe_json(e) +
                        ", expected an integer 0-255"};
        // Both accepted kinds are at most 255 here, so reading them as int64 and narrowing is
        // exact.
        out.push_back(static_cast<std::uint8_t>(e.get<std::int64_t>()));
    }
    return {std::move(out), {}};
}

Converted<float> to_float(const json& v) {
    if (!v.is_number()) return {{}, mismatch(v, "a number")};
    // Accepts any JSON number, integers included, read as double and then narrowed to float.
    return {static_cast<float>(v.get<double>()), {}};
}

// An object with all three members (others ignored) or an array of the three values in order.
template <class T>
Converted<T> to_triple(const json& v, std::string_view type, const char* const (&names)[3],
                       float T::*const (&members)[3]) {
    // names and members are parallel arrays, each name assigning the component through the member
    // pointer at the same index.
    T out{};
    if (v.is_object()) {
        for (int i = 0; i < 3; ++i) {
            // Components are looked up in x, y, z order (or yaw, pitch, roll), so the first
            // missing or non-numeric one decides the error.
            auto it = v.find(names[i]);
            if (it == v.end())
                return {{},
                        "missing field `" + std::string(names[i]) + "` of " + std::string(type)};
            auto f = to_float(*it);
            if (!f.reason.empty())
                return {{}, "field `" + std::string(names[i]) + "`: " + f.reason};
            out.*members[i] = f.value;
        }
        return {out, {}};
    }
    if (v.is_array()) {
        // Example: [1, 2] gives "invalid length 2, expected Point3d as an array of 3 numbers".
        if (v.size() != 3)
            return {{},
                    "invalid length " + std::to_string(v.size()) + ", expected " +
                        std::string(type) + " as an array of 3 numbers"};
        for (int i = 0; i < 3; ++i) {
            auto f = to_float(v[i]);
            if (!f.reason.empty()) return {{}, "element " + std::to_string(i) + ": " + f.reason};
            out.*members[i] = f.value;
        }
        return {out, {}};
    }
    return {{}, mismatch(v, std::string(type) + " as an object or an array of 3 numbers")};
}

constexpr const char* point_names[3] = {"x", "y", "z"};
constexpr float Point3d::*point_members[3] = {&Point3d::x, &Point3d::y, &Point3d::z};
constexpr const char* rotate_names[3] = {"yaw", "pitch", "roll"};
constexpr float Rotate::*rotate_members[3] = {&Rotate::yaw, &Rotate::pitch, &Rotate::roll};

// Only declared: a T without one of the specializations below has no definition to link against.
template <class T> Converted<T> convert(const json& v);
template <> Converted<std::string> convert(const json& v) { return to_string(v); }
template <> Converted<Bytes> convert(const json& v) { return to_bytes(v); }
template <> Converted<float> convert(const json& v) { return to_float(v); }
template <> Converted<Point3d> convert(const json& v) {
    return to_triple<Point3d>(v, "Point3d", point_names, point_members);
}
template <> Converted<Rotate> convert(const json& v) {
    return to_triple<Rotate>(v, "Rotate", rotate_names, rotate_members);
}

} // namespace

// Integers and floats are quoted with their dump text. Strings are dumped with quotes and escapes,
// then shortened. Arrays are reported only by their length.
std::string describe_json(const nlohmann::json& value) {
    switch (value.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return "integer `" + value.dump() + "`";
    case json::value_t::number_float:
        return "floating point `" + value.dump() + "`";
    case json::value_t::string:
        return "string " + abbreviate(value.dump());
    case json::value_t::array:
        return "array of " + std::to_string(value.size()) + " elements";
    case json::value_t::object:
        return "object";
    // Reached by the JSON kinds not listed above, such as binary values.
    default:
        return "unsupported value";
    }
}

template <class T>
Result<T> extract_arg(const nlohmann::json& args, std::string_view command, std::string_view key) {
    auto error = [&](const std::string& reason) {
        return Error{"invalid argument `" + std::string(key) + "` for command `" +
                     std::string(command) + "`: " + reason};
    };
    // Arguments that are not an object are reported as an error on whichever key was asked for.
    if (!args.is_object()) return error("the arguments are not an object");
    auto it = args.find(key);
    if (it == args.end())
        return error("command " + std::string(command) + " is missing required key " +
                     std::string(key));
    auto converted = convert<T>(*it);
    if (!converted.reason.empty()) return error(converted.reason);
    return std::move(converted.value);
}

// The template is defined only in this translation unit, so these five instantiations are the only
// types callers can use.
template Result<std::string> extract_arg(const json&, std::string_view, std::string_view);
template Result<Bytes> extract_arg(const json&, std::string_view, std::string_view);
template Result<float> extract_arg(const json&, std::string_view, std::string_view);
template Result<Point3d> extract_arg(const json&, std::string_view, std::string_view);
template Result<Rotate> extract_arg(const json&, std::string_view, std::string_view);

} // namespace vantor::app
