// Reading a simulator's command line: values reach their options in order, flags take none, and
// a wrong line is refused with a reason that names the argument.
#include "command_line.hpp"

#include <gtest/gtest.h>

namespace command_line {
namespace {

struct Read {
    std::vector<std::string> args;
    std::string outcome; // "ok", "help", or the reason
    std::string seen;    // what the options and flags received, in order
};

class CommandLine : public testing::TestWithParam<Read> {};

TEST_P(CommandLine, ReadsOrRefuses) {
    std::string seen;
    std::chrono::milliseconds delay{};
    const std::map<std::string, Setter> with_value{
        {"--name",
         [&](const std::string& v) {
             seen += "name=" + v + ";";
             return !v.empty();
         }},
        {"--delay", milliseconds(delay)},
    };
    const std::map<std::string, Flag> flags{{"--verbose", [&] { seen += "verbose;"; }}};
    auto outcome = read(GetParam().args, with_value, flags);
    std::string got = std::holds_alternative<std::monostate>(outcome) ? "ok"
                      : std::holds_alternative<HelpRequested>(outcome)
                          ? "help"
                          : std::get<std::string>(outcome);
    EXPECT_EQ(got, GetParam().outcome);
    if (delay.count()) seen += "delay=" + std::to_string(delay.count()) + ";";
    EXPECT_EQ(seen, GetParam().seen);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLine,
    testing::Values(Read{{}, "ok", ""},
                    Read{{"--verbose", "--name", "a", "--name", "--verbose", "--delay", "250"},
                         "ok",
                         "verbose;name=a;name=--verbose;delay=250;"},
                    Read{{"--name", "a", "--help", "--what"}, "help", "name=a;"},
                    Read{{"-h"}, "help", ""}, Read{{"--what"}, "unknown option --what", ""},
                    Read{{"--verbose", "--name"}, "--name needs a value", "verbose;"},
                    Read{{"--name", ""}, "invalid value for --name: ", "name=;"},
                    Read{{"--delay", "-5"}, "invalid value for --delay: -5", ""},
                    Read{{"--delay", "12ms"}, "invalid value for --delay: 12ms", ""},
                    Read{{"--verbose=1"}, "unknown option --verbose=1", ""}));

} // namespace
} // namespace command_line
