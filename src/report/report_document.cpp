/*
 * Lenient readers for the report's JSON description, plus a cairo output hook. The lookups answer
 * a shared static null or empty array instead of throwing, so drawing code can chain them over
 * missing or mistyped members. append_bytes collects cairo's stream output into a byte vector.
 */
#include "report/report_document.hpp"

#include <cstdio>

namespace vantor::report::detail {

Rgb parse_colour(const std::string& text, Rgb fallback) {
    unsigned r = 0, g = 0, b = 0;
    // Only "#rrggbb" is read. For example, "#ff8000" gives {1.0, 0.502, 0}. Any other form, such
    // as "#fff", gives the fallback.
    if (text.size() == 7 && text[0] == '#' &&
        std::sscanf(text.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3)
        return {r / 255.0, g / 255.0, b / 255.0};
    return fallback;
}

std::string text_of(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    return {};
}

const json& member(const json& object, const char* key) {
    // A miss returns a reference, so it needs a value that outlives the call.
    static const json none;
    if (!object.is_object()) return none;
    auto it = object.find(key);
    return it == object.end() ? none : *it;
}

const json& element(const json& array, std::size_t index) {
    static const json none;
    return array.is_array() && index < array.size() ? array[index] : none;
}

const json& array_member(const json& object, const char* key) {
    static const json empty = json::array();
    const json& value = member(object, key);
    return value.is_array() ? value : empty;
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace vantor::report::detail
