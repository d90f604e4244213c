/*
 * Turns a Range header value into optional start and end numbers, then into a plan: the whole
 * file, a slice with its Content-Range text, or a refusal. parse_range only reads numbers;
 * plan_range alone knows the file length and does all clamping.
 */
#include "http/range.hpp"

#include <algorithm>
#include <charconv>

namespace vantor::http {

namespace {

bool visible_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        auto b = static_cast<unsigned char>(c);
        return (b >= 0x20 && b < 0x7F) || b == '\t';
    });
}

// A piece like "+42" gives 42; "", "+", " 42" and "4a" give no bound.
std::optional<std::uint64_t> bound(std::string_view piece) {
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    if (!std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, err] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (err != std::errc() || end != piece.data() + piece.size()) return std::nullopt; // overflow
    return value;
}

} // namespace

RangeBounds parse_range(std::string_view value) {
    if (!visible_ascii(value)) return {};
    RangeBounds bounds;
    auto dash = value.find('-');
    bounds.start = bound(value.substr(0, dash));
    // Without a dash only the start is set: "500" reads as 500 to the end of the file.
    if (dash == std::string_view::npos) return bounds;
    std::string_view rest = value.substr(dash + 1);
    // Anything after a second dash is ignored: "1-5-9" ends at 5.
    bounds.end = bound(rest.substr(0, rest.find('-')));
    return bounds;
}

RangePlan plan_range(const RangeBounds& bounds, std::uint64_t length) {
    RangePlan plan;
    // No bound at all, including an unreadable header, serves the whole file.
    if (!bounds.start && !bounds.end) {
        plan.count = length;
        return plan;
    }
    std::uint64_t start = bounds.start.value_or(0);
    // For a 1000-byte file, "500-" gives 500 to 1000, "-300" gives 0 to 300, and "900-5000" is cut
    // to 900 to 1000.
    std::uint64_t end = std::min(bounds.end.value_or(length), length);
    // Equal start and end still pass, as a partial reply of zero bytes; "2000-" on a 1000-byte
    // file is refused here.
    if (start > end) {
        plan.kind = RangePlan::Kind::unsatisfiable;
        plan.content_range = "bytes */" + std::to_string(length);
        return plan;
    }
    plan.kind = RangePlan::Kind::partial;
    plan.offset = start;
    plan.count = end - start;
    plan.content_range =
        "bytes " + std::to_string(start) + "-" + std::to_string(end) + "/" + std::to_string(length);
    return plan;
}

} // namespace vantor::http
