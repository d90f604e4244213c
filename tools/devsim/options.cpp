/*
 * Holds the help text and turns the argument list into Options. Each option that takes a value
 * maps to a setter that writes its Options field and returns whether the value was acceptable.
 * Each flag maps to an action. command_line::read applies them and reports help or an error.
 * Limits that involve several fields, such as misbehaving locators against the locator count, are
 * checked only after all arguments have been read.
 */
#include "options.hpp"

#include "command_line.hpp"

namespace devsim {

std::string usage() {
    return R"(devsim - substitute locators and beacons for rehearsing commissioning

Usage: devsim [options]

Devices
  --locators N         virtual locators, each on its own UDP socket (default 3)
  --beacons M          virtual beacons heard by the locators (default 0)
  --address A          address of the locators' sockets; ports chosen by the system
                       (default 127.0.0.1)
  --address-range A    locator i binds address A + i instead (the addresses must exist,
                       e.g. on an interface inside a network namespace)
  --port P             port of the locators' sockets (default 0: chosen by the system)
  --listen A:P         socket that hears broadcasts for all locators (default 0.0.0.0:8880)
  --no-listen          no such socket: locators answer only datagrams sent to them
  --models M1,M2,...   models given to the locators in turn
                       (default KR140-XL-S,KR120-S,KR130-S)
  --hearers K          locators that hear each beacon (default 1)

Misbehaviour (given to the last locators, in this order)
  --silent N           N locators never answer
  --slow N             N locators answer after --delay (default 600 ms)
  --lossy N            N locators drop a share --loss of what they receive (default 0.5)
  --erring N           N locators refuse configuration (+ERROR, result byte 0)
  --markup N           N locators report "<img src=x onerror=alert(1)>" as model and version
  --rebooting N        N locators restart part-way through a firmware download, reporting no end
  --odd-macs N         N locators report their MAC in capitals with dashes (C8-47-80-00-00-01)
  --erring-beacons N   N beacons answer operation steps with error code 1
  --delay MS, --loss FRACTION

Timing
  --reset-ms MS        silence after a restart, factory reset, MAC change or upgrade (3000)
  --report-ms MS       beacon report period while scanning (1000)
  --scan-ms MS         how long a locator scans after AT+BLESCAN_START=mask,14 (15000)
  --chunk BYTES        Range size of firmware downloads (4096)
  --seed N             seed of the lossy devices' choices (1)
  --verbose            print every datagram received and sent

Flood (for throughput tests; no devices)
  --flood A:P|sender   send numbered datagrams to A:P, or to the first sender heard on
                       --listen
  --rate N             datagrams per second (20000)
  --seconds S          duration (10)
  --size BYTES         datagram size, at least 12 (100)

  --help               this text
)";
}

namespace {

using command_line::parse_number;
using command_line::Setter;

// Keeps empty pieces: "a,,b" gives {"a", "", "b"}, and "a," ends with "". When no separator
// remains, at - start covers the rest of the text.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto at = text.find(separator, start);
        out.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

} // namespace

std::variant<Options, HelpRequested, std::string>
parse_options(const std::vector<std::string>& args) {
    Options o;
    // Shared by the device counts: the value must be a number and not negative, so 0 is allowed.
    auto count = [](int& field) {
        return Setter(
            [&field](const std::string& v) { return parse_number(v, field) && field >= 0; });
    };
    const auto millis = command_line::milliseconds;
    const std::map<std::string, Setter> with_value{
        {"--locators", count(o.locators)},
        {"--beacons", count(o.beacons)},
        {"--address",
         [&](const std::string& v) {
             o.address = v;
             // --address and --address-range write the same field, and whichever is applied last
             // decides `consecutive`.
             o.consecutive = false;
             return true;
         }},
        {"--address-range",
         [&](const std::string& v) {
             o.address = v;
             o.consecutive = true;
             return true;
         }},
        {"--port", [&](const std::string& v) { return parse_number(v, o.port); }},
        {"--listen",
         [&](const std::string& v) {
             o.listen = v;
             // An empty value is refused, so --no-listen is the way to have no listening socket.
             return !v.empty();
         }},
        {"--models",
         [&](const std::string& v) {
             o.models = split(v, ',');
             // The list is stored before the check, but an empty value still fails the option.
             return !v.empty();
         }},
        {"--hearers",
         [&](const std::string& v) { return parse_number(v, o.hearers) && o.hearers >= 1; }},
        {"--silent", count(o.silent)},
        {"--slow", count(o.slow)},
        {"--lossy", count(o.lossy)},
        {"--erring", count(o.erring)},
        {"--markup", count(o.markup)},
        {"--rebooting", count(o.rebooting)},
        {"--odd-macs", count(o.odd_macs)},
        {"--erring-beacons", count(o.erring_beacons)},
        {"--delay", millis(o.delay)},
        {"--loss",
         [&](const std::string& v) {
             try {
                 o.loss = std::stod(v);
             } catch (...) {
                 return false;
             }
             // A share of received datagrams, so only 0 to 1 inclusive is taken.
             return o.loss >= 0 && o.loss <= 1;
         }},
        {"--reset-ms", millis(o.reset_time)},
        {"--report-ms", millis(o.report_interval)},
        {"--scan-ms", millis(o.scan_time)},
        {"--chunk",
         [&](const std::string& v) {
             // A Range size of 0 would never advance a download, so it is refused.
             return parse_number(v, o.update_chunk) && o.update_chunk > 0;
         }},
        {"--seed", [&](const std::string& v) { return parse_number(v, o.seed); }},
        {"--flood",
         [&](const std::string& v) {
             o.flood = v;
             // Any non-empty text is kept here; whether it is "sender" or a valid A:P is checked
             // only when the flood runs.
             return !v.empty();
         }},
        {"--rate", [&](const std::string& v) { return parse_number(v, o.rate) && o.rate > 0; }},
        {"--seconds",
         [&](const std::string& v) {
             try {
                 o.seconds = std::stod(v);
             } catch (...) {
                 return false;
             }
             return o.seconds > 0;
         }},
        {"--size",
         [&](const std::string& v) {
             // 12 bytes hold "FLOD" and the 8-byte sequence number; 65507 is the largest UDP
             // payload over IPv4 (65535 less the 20-byte IP and 8-byte UDP headers).
             return parse_number(v, o.size) && o.size >= 12 && o.size <= 65507;
         }},
    };
    const std::map<std::string, command_line::Flag> flags{
        {"--no-listen", [&] { o.listen.clear(); }},
        {"--verbose", [&] { o.verbose = true; }},
    };
    auto read = command_line::read(args, with_value, flags);
    if (std::holds_alternative<HelpRequested>(read)) return HelpRequested{};
    if (auto* error = std::get_if<std::string>(&read)) return *error;
    // The misbehaviours go to distinct locators, so their counts together must fit. With
    // --locators 3 --silent 2 --slow 2 the sum is 4, which is refused.
    if (o.silent + o.slow + o.lossy + o.erring + o.markup + o.rebooting + o.odd_macs > o.locators)
        return "more misbehaving locators than locators";
    // Erring beacons are checked separately, against the beacon count.
    if (o.erring_beacons > o.beacons) return "more erring beacons than beacons";
    return o;
}

} // namespace devsim
