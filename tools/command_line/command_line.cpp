/*
 * Walks the arguments once, from left to right. "--help" or "-h" ends the walk at once, and a flag
 * runs its action. Any other name must be an option whose next argument goes to its setter. The
 * first problem ends the walk with its reason.
 */
#include "command_line.hpp"

namespace command_line {

Outcome read(const std::vector<std::string>& args, const std::map<std::string, Setter>& with_value,
             const std::map<std::string, Flag>& flags) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") return HelpRequested{};
        if (auto flag = flags.find(arg); flag != flags.end()) {
            flag->second();
            continue;
        }
        auto setter = with_value.find(arg);
        if (setter == with_value.end()) return "unknown option " + arg;
        if (i + 1 >= args.size()) return arg + " needs a value";
        // The ++i consumes the value, so it is never read again as an option.
        if (!setter->second(args[++i])) return "invalid value for " + arg + ": " + args[i];
    }
    return std::monostate{};
}

Setter milliseconds(std::chrono::milliseconds& field) {
    return [&field](const std::string& v) {
        long value = 0;
        // Values that do not fit in a long fail parse_number, and negative values are rejected.
        if (!parse_number(v, value) || value < 0) return false;
        field = std::chrono::milliseconds(value);
        return true;
    };
}

} // namespace command_line
