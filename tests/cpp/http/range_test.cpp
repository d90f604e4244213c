/*
 * Checks how a Range value is split into optional start and end numbers, and how those bounds are
 * planned against a content length. The parse table shows that each side must be plain decimal
 * digits with at most one leading plus sign, fitting in 64 bits. A bad side is dropped alone,
 * while a DEL or non-ASCII byte clears both sides. The plan table shows when the whole content is
 * served, when a clamped slice is served, and when the range is refused.
 */
#include "http/range.hpp"

#include <gtest/gtest.h>

#include <cctype>

namespace vantor::http {
namespace {

using Bounds = RangeBounds;
constexpr auto none = std::nullopt;

struct ParseCase {
    const char* value;
    Bounds expected;
};

class ParseRange : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseRange, ReadsStartAndEndPieces) {
    EXPECT_EQ(parse_range(GetParam().value), GetParam().expected) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseRange,
    ::testing::Values(ParseCase{"500-1000", {500, 1000}}, ParseCase{"bytes=500-1000", {none, 1000}},
                      ParseCase{"900-", {900, none}}, ParseCase{"-100", {none, 100}},
                      ParseCase{"-", {}}, ParseCase{"", {}}, ParseCase{"abc", {}},
                      ParseCase{"42", {42, none}}, ParseCase{"+5-+10", {5, 10}},
                      ParseCase{"++5-10", {none, 10}}, ParseCase{"+-10", {none, 10}},
                      ParseCase{"5-10-20", {5, 10}}, ParseCase{" 5-10", {none, 10}},
                      ParseCase{"5--10", {5, none}}, ParseCase{"0x10-20", {none, 20}},
                      ParseCase{"18446744073709551615-", {18446744073709551615u, none}},
                      ParseCase{"18446744073709551616-1", {none, 1}}, ParseCase{"5-10\x7f", {}},
                      ParseCase{"5-\xc3\xa9", {}}, ParseCase{"5-10\t", {5, none}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so other characters become
        // underscores; for example the first case is named case0_500_1000.
        std::string name = "case" + std::to_string(info.index) + "_";
        for (char c : std::string(info.param.value))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(PlanRange, ClampsAndRefusesOnlyWhatCannotBeServed) {
    struct Case {
        Bounds bounds;
        std::uint64_t length;
        RangePlan::Kind kind;
        std::uint64_t offset, count;
        const char* content_range;
    };
    using K = RangePlan::Kind;
    // end is exclusive: count is end minus start, and an end past the length is clamped, so 800 to
    // 5000 over 1000 gives 200. A start equal to the length is an empty slice. A start past the
    // end or past the length is unsatisfiable and reports only the length.
    const Case cases[] = {
        {{}, 1000, K::whole, 0, 1000, ""},
        {{0, 100}, 1000, K::partial, 0, 100, "bytes 0-100/1000"},
        {{1000, none}, 1000, K::partial, 1000, 0, "bytes 1000-1000/1000"},
        {{500, 500}, 1000, K::partial, 500, 0, "bytes 500-500/1000"},
        {{800, 5000}, 1000, K::partial, 800, 200, "bytes 800-1000/1000"},
        {{none, 18446744073709551615u}, 1000, K::partial, 0, 1000, "bytes 0-1000/1000"},
        {{500, 100}, 1000, K::unsatisfiable, 0, 0, "bytes */1000"},
        {{1001, none}, 1000, K::unsatisfiable, 0, 0, "bytes */1000"},
        {{18446744073709551615u, none}, 1000, K::unsatisfiable, 0, 0, "bytes */1000"},
        {{0, none}, 0, K::partial, 0, 0, "bytes 0-0/0"},
        {{}, 0, K::whole, 0, 0, ""},
    };
    for (const auto& c : cases) {
        auto plan = plan_range(c.bounds, c.length);
        EXPECT_EQ(plan.kind, c.kind) << c.content_range;
        EXPECT_EQ(plan.offset, c.offset) << c.content_range;
        EXPECT_EQ(plan.count, c.count) << c.content_range;
        EXPECT_EQ(plan.content_range, c.content_range);
    }
}

} // namespace
} // namespace vantor::http
