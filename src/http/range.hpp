// The file server's own byte-range rules. Devices in the field send "start-end" without a unit
// and read the end as exclusive, so these rules deliberately differ from RFC 9110: "500-1000"
// serves bytes 500 to 999, and "bytes=200-300" serves 0 to 299 because "bytes=200" is not a
// number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantor::http {

struct RangeBounds {
    std::optional<std::uint64_t> start;
    std::optional<std::uint64_t> end;

    friend bool operator==(const RangeBounds&, const RangeBounds&) = default;
};

// Reads a Range header value: split at every "-", the first piece is the start and the second
// the end; a piece is a bound only when it is one or more decimal digits with at most one
// leading "+" that fit 64 bits. A value that is not visible ASCII gives no bounds.
RangeBounds parse_range(std::string_view value);

// What one GET serves of a file of `length` bytes.
struct RangePlan {
    enum class Kind { whole, partial, unsatisfiable };
    Kind kind = Kind::whole;
    std::uint64_t offset = 0;
    std::uint64_t count = 0;
    // "bytes {start}-{exclusive end}/{length}" for partial, "bytes */{length}" for unsatisfiable.
    std::string content_range;
};

// An end beyond the file is clamped to its length; a start beyond the end or beyond the file
// cannot be served.
RangePlan plan_range(const RangeBounds& bounds, std::uint64_t length);

} // namespace vantor::http
