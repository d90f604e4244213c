// The command-line reading that devsim and engine-sim share: options that take a value, flags
// that take none, and "--help". Each program declares its options once, as the two tables.
#pragma once

#include <charconv>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace command_line {

struct HelpRequested {};

// Takes an option's value: false when the value is not one the option accepts.
using Setter = std::function<bool(const std::string& value)>;
using Flag = std::function<void()>;

// Nothing when every argument was taken; HelpRequested for "--help" or "-h"; else the reason the
// command line is wrong ("unknown option --x", "--x needs a value", "invalid value for --x: v").
using Outcome = std::variant<std::monostate, HelpRequested, std::string>;

// Reads `args` in order, handing each option's value to its setter and running each flag.
Outcome read(const std::vector<std::string>& args, const std::map<std::string, Setter>& with_value,
             const std::map<std::string, Flag>& flags);

// `text` as a whole is a number of `out`'s type (no sign for unsigned types, no spaces).
template <class T> bool parse_number(const std::string& text, T& out) {
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), out);
    return err == std::errc() && end == text.data() + text.size();
}

// An option whose value is a count of milliseconds, 0 or more.
Setter milliseconds(std::chrono::milliseconds& field);

} // namespace command_line
