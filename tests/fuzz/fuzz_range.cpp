// Any Range header value: the parser must not fail, and what it plans must lie inside the file.
#include "http/range.hpp"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

using namespace vantor::http;

namespace {

// Checks the plan for one length against the bounds it came from.
void check(const RangeBounds& bounds, std::uint64_t length) {
    RangePlan plan = plan_range(bounds, length);
    switch (plan.kind) {
    case RangePlan::Kind::whole:
        // A whole-file plan covers every byte, sends no Content-Range, and is only allowed when
        // neither bound was given.
        if (plan.offset != 0 || plan.count != length || !plan.content_range.empty()) std::abort();
        if (bounds.start || bounds.end) std::abort();
        break;
    case RangePlan::Kind::partial: {
        // Compares count with length − offset, so the check cannot overflow even when length is
        // the largest uint64.
        if (plan.offset > length || plan.count > length - plan.offset) std::abort();
        std::string expected = "bytes " + std::to_string(plan.offset) + "-" +
                               std::to_string(plan.offset + plan.count) + "/" +
                               std::to_string(length);
        if (plan.content_range != expected) std::abort();
        break;
    }
    case RangePlan::Kind::unsatisfiable:
        if (plan.content_range != "bytes */" + std::to_string(length)) std::abort();
        // Allowed only when start is past the end clamped to length, with an absent start read as
        // 0. For example, start 5 against length 1 passes because 5 > 1.
        if (bounds.start.value_or(0) <= std::min(bounds.end.value_or(length), length)) std::abort();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view value(reinterpret_cast<const char*>(data), size);
    RangeBounds bounds = parse_range(value);
    // A value without a "-" has no end.
    if (value.find('-') == std::string_view::npos && bounds.end) std::abort();
    // Lengths of 0 and the largest uint64 reach both edges of the arithmetic.
    for (std::uint64_t length : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1000},
                                 std::numeric_limits<std::uint64_t>::max()})
        check(bounds, length);
    return 0;
}
