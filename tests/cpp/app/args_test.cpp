// Typed extraction of command arguments from the page's argument object.
#include "app/args.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantor::app {
namespace {

using coverage::Point3d;
using coverage::Rotate;
using nlohmann::json;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

// One extraction: the argument object, the expected value or the expected end of the error.
struct ArgCase {
    std::string name;
    json args;
    std::string kind; // string, bytes, float, point, rotate
    json expected;    // the value as JSON, or null when the extraction must fail
    std::string reason;
    // Google Test calls PrintTo to show a parameter in failure messages; printing only the case
    // name keeps them short.
    friend void PrintTo(const ArgCase& c, std::ostream* os) { *os << c.name; }
};

// Runs the extraction of `kind` and answers the value as JSON, or the error text.
Result<json> extract(const json& args, const std::string& kind) {
    // Turns any Result<T> into Result<json>, passing the error text through unchanged, so that
    // every kind is compared the same way: a byte vector becomes a JSON array of numbers, a float
    // a JSON number.
    auto as_json = [](auto result) -> Result<json> {
        if (!result) return Error{result.error()};
        return json(result.value());
    };
    // Each kind uses one fixed command and key; key_of and command_of below must name the same
    // pair, or the failure checks look for the wrong text.
    if (kind == "string") return as_json(extract_arg<std::string>(args, "save_vt", "data"));
    if (kind == "bytes") return as_json(extract_arg<Bytes>(args, "send_udp", "data"));
    if (kind == "float")
        return as_json(extract_arg<float>(args, "generate_coverage_points", "availableAngle"));
    // A point is compared as the array [x, y, z], so the object form and the array form of the
    // argument must yield the same expected value.
    if (kind == "point") {
        auto p = extract_arg<Point3d>(args, "generate_coverage_points", "locatorPoint");
        if (!p) return Error{p.error()};
        return json::array({p.value().x, p.value().y, p.value().z});
    }
    // Any kind not matched above is read as rotate, so a misspelt kind in a case silently tests
    // rotation.
    auto r = extract_arg<Rotate>(args, "generate_coverage_points", "rotate");
    if (!r) return Error{r.error()};
    // The order is yaw, pitch, roll whatever the object's member order: RotateObject gives pitch
    // 0.25, roll -0.5, yaw 1 and expects [1, 0.25, -0.5].
    return json::array({r.value().yaw, r.value().pitch, r.value().roll});
}

// The string and bytes kinds both read the key "data".
std::string key_of(const std::string& kind) {
    if (kind == "float") return "availableAngle";
    if (kind == "point") return "locatorPoint";
    if (kind == "rotate") return "rotate";
    return "data";
}
std::string command_of(const std::string& kind) {
    if (kind == "string") return "save_vt";
    if (kind == "bytes") return "send_udp";
    return "generate_coverage_points";
}

class ExtractArg : public testing::TestWithParam<ArgCase> {};

// Success cases stop after comparing the value. Failure cases check three things: the key and the
// command appear in backticks, and the text ends with the case's reason.
TEST_P(ExtractArg, ConvertsOrNamesKeyCommandAndReason) {
    const auto& c = GetParam();
    auto got = extract(c.args, c.kind);
    // A null expected value marks a failure case, so no case can expect a successful JSON null.
    if (!c.expected.is_null()) {
        ASSERT_TRUE(got.ok()) << got.error();
        EXPECT_EQ(got.value(), c.expected);
        return;
    }
    // If extraction wrongly succeeds, the unexpected value is printed with the failure.
    ASSERT_FALSE(got.ok()) << got.value().dump();
    EXPECT_THAT(got.error(), HasSubstr("`" + key_of(c.kind) + "`"));
    EXPECT_THAT(got.error(), HasSubstr("`" + command_of(c.kind) + "`"));
    // Only the tail is fixed here; the full text is a prefix naming the key and command, then the
    // reason (see StartsWithTheKeyAndCommand). KeyIsCaseSensitive therefore checks only the last
    // words of the reason.
    EXPECT_THAT(got.error(), EndsWith(c.reason));
}

// y is an integer so that the point tests show integers are accepted as numbers. RotateMissing
// reuses this object under a different key, which leaves rotate absent.
const json point_object = {{"x", 1.5}, {"y", -2}, {"z", 3}};

// The last argument names each instance after ArgCase::name, so every name must be a valid
// test-name identifier and unique.
INSTANTIATE_TEST_SUITE_P(
    Forms, ExtractArg,
    testing::Values(
        ArgCase{"String", {{"data", "{\"a\":1}"}, {"extra", 1}}, "string", "{\"a\":1}", ""},
        ArgCase{"EmptyString", {{"data", ""}}, "string", "", ""},
        ArgCase{"StringMissing", json::object(), "string", nullptr,
                "command save_vt is missing required key data"},
        ArgCase{"StringGivenNumber",
                {{"data", 7}},
                "string",
                nullptr,
                "invalid type: integer `7`, expected a string"},
        ArgCase{"StringGivenNull",
                {{"data", nullptr}},
                "string",
                nullptr,
                "invalid type: null, expected a string"},
        ArgCase{
            "KeyIsCaseSensitive", {{"Data", "x"}}, "string", nullptr, "missing required key data"},
        ArgCase{"Bytes", {{"data", {0, 1, 254, 255}}}, "bytes", json({0, 1, 254, 255}), ""},
        ArgCase{"NoBytes", {{"data", json::array()}}, "bytes", json::array(), ""},
        ArgCase{"Byte256",
                {{"data", {1, 256}}},
                "bytes",
                nullptr,
                "invalid value at index 1: integer `256`, expected an integer 0-255"},
        ArgCase{"ByteMinusOne",
                {{"data", {-1}}},
                "bytes",
                nullptr,
                "invalid value at index 0: integer `-1`, expected an integer 0-255"},
        ArgCase{"ByteFraction",
                {{"data", {1.5}}},
                "bytes",
                nullptr,
                "invalid value at index 0: floating point `1.5`, expected an integer 0-255"},
        ArgCase{"ByteString",
                {{"data", {"7"}}},
                "bytes",
                nullptr,
                "invalid value at index 0: string \"7\", expected an integer 0-255"},
        ArgCase{"BytesGivenString",
                {{"data", "AT"}},
                "bytes",
                nullptr,
                "invalid type: string \"AT\", expected an array of integers 0-255"},
        ArgCase{"Float", {{"availableAngle", 0.5}}, "float", 0.5f, ""},
        ArgCase{"FloatFromInteger", {{"availableAngle", 2}}, "float", 2.0f, ""},
        ArgCase{"FloatGivenString",
                {{"availableAngle", "0.5"}},
                "float",
                nullptr,
                "invalid type: string \"0.5\", expected a number"},
        ArgCase{"PointObject",
                {{"locatorPoint", point_object}},
                "point",
                json({1.5f, -2.0f, 3.0f}),
                ""},
        ArgCase{
            "PointArray", {{"locatorPoint", {1.5, -2, 3}}}, "point", json({1.5f, -2.0f, 3.0f}), ""},
        ArgCase{"PointMissingMember",
                {{"locatorPoint", {{"x", 1}, {"y", 2}}}},
                "point",
                nullptr,
                "missing field `z` of Point3d"},
        ArgCase{"PointMemberNotNumber",
                {{"locatorPoint", {{"x", 1}, {"y", true}, {"z", 2}}}},
                "point",
                nullptr,
                "field `y`: invalid type: boolean `true`, expected a number"},
        ArgCase{"PointShortArray",
                {{"locatorPoint", {1, 2}}},
                "point",
                nullptr,
                "invalid length 2, expected Point3d as an array of 3 numbers"},
        ArgCase{"PointArrayElement",
                {{"locatorPoint", {1, 2, "3"}}},
                "point",
                nullptr,
                "element 2: invalid type: string \"3\", expected a number"},
        ArgCase{
            "PointGivenNumber",
            {{"locatorPoint", 4}},
            "point",
            nullptr,
            "invalid type: integer `4`, expected Point3d as an object or an array of 3 numbers"},
        ArgCase{"RotateObject",
                {{"rotate", {{"pitch", 0.25}, {"roll", -0.5}, {"yaw", 1}, {"q", 9}}}},
                "rotate",
                json({1.0f, 0.25f, -0.5f}),
                ""},
        ArgCase{
            "RotateArray", {{"rotate", {1, 0.25, -0.5}}}, "rotate", json({1.0f, 0.25f, -0.5f}), ""},
        ArgCase{"RotateWithoutYaw",
                {{"rotate", {{"pitch", 0}, {"roll", 0}}}},
                "rotate",
                nullptr,
                "missing field `yaw` of Rotate"},
        ArgCase{"RotateMissing",
                {{"locatorPoint", point_object}},
                "rotate",
                nullptr,
                "command generate_coverage_points is missing required key rotate"}),
    [](const auto& info) { return info.param.name; });

// The whole text is fixed here: the prefix "invalid argument `key` for command `command`: "
// followed by the reason.
TEST(ExtractArgError, StartsWithTheKeyAndCommand) {
    auto missing = extract_arg<std::string>(json::object(), "open_vt", "path");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(),
              "invalid argument `path` for command `open_vt`: command open_vt is missing required "
              "key path");
}

// Null, an array and a plain string each fail with the same prefix rather than with an exception.
// The loop takes each json by value.
TEST(ExtractArgError, ArgumentsThatAreNotAnObject) {
    for (json args : {json(nullptr), json::array({"x"}), json("path")}) {
        auto got = extract_arg<std::string>(args, "open_vt", "path");
        ASSERT_FALSE(got.ok());
        EXPECT_THAT(got.error(), StartsWith("invalid argument `path` for command `open_vt`: "));
    }
}

// The error text travels back to the page as JSON: it must stay valid UTF-8 even when a long
// string value is shortened in it.
TEST(ExtractArgError, ShortenedStringValuesStayValidUtf8) {
    // Each character appended below is three bytes in UTF-8. Prefixing 0 to 3 ASCII letters shifts
    // where those characters fall against any cut point, so a cut inside a character would show up
    // in at least one run.
    for (std::size_t prefix = 0; prefix < 4; ++prefix) {
        std::string value(prefix, 'a');
        for (int i = 0; i < 40; ++i) value += "楼";
        auto got = extract_arg<Bytes>(json{{"data", value}}, "send_udp", "data");
        ASSERT_FALSE(got.ok());
        // nlohmann's dump throws on invalid UTF-8 by default, which is how a character broken by
        // the shortening would surface.
        EXPECT_NO_THROW((void)json(got.error()).dump()) << prefix;
        // The value of 120 or more bytes must actually have been shortened, or the loop would not
        // exercise a cut at all.
        EXPECT_THAT(got.error(), HasSubstr("..."));
    }
}

} // namespace
} // namespace vantor::app
