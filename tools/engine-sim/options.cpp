/*
 * Turns the command line into Options and holds the text shared with the server and the log: the
 * usage page and the names of operations, faults and service states. Options that take a value
 * each have a setter that writes into a local Options and returns false to reject the value, while
 * flags only set booleans. command_line::read drives both tables and yields help, an error text or
 * success. The password is demanded only after everything else has been read.
 */
#include "options.hpp"

#include "command_line.hpp"

#include <fstream>

namespace engine_sim {

// Printed both for --help and after a command-line error.
std::string usage() {
    return R"(engine-sim - a substitute positioning engine for rehearsing a deployment

Usage: engine-sim --password-file FILE [options]

Serves POST /api/auth, PUT /api/vt, GET /api/status/master, PUT /api/uninstall/master and
PUT /api/install/master with permissive CORS, and checks every upload by opening it as a project
file (decrypt, decompress, parse).

Server
  --address A          address to listen on (default 127.0.0.1)
  --port P             TCP port (default 8880; 0: chosen by the system, printed on start)
  --password-file F    log-in password: the first line of F (required, or --password)
  --password TEXT      log-in password given directly (visible to other local users)

Upload check
  --passphrase TEXT    project pass phrase that opens uploads
  --config-dir DIR     read projectPassphrase from DIR/settings.json instead (default: the
                       application's own configuration directory; built-in phrase if unset)
  --save-upload PATH   write each upload that opens to PATH
  --max-upload-mb N    largest accepted upload (default 1024)
  --read-rate BYTES    read upload bodies at BYTES per second (default: unthrottled)

Service
  --state S            initial state: running or not-installed (default running)
  --stop-ms MS         time from the stop request to NOT_INSTALLED (default 500)
  --start-ms MS        time from the start request to RUNNING (default 500)
  --stuck-running      the stop request is accepted but the service keeps RUNNING
  --start-fails        the start request is accepted but the service never reaches RUNNING
                       (INSTALLING for --start-ms, then NOT_INSTALLED again)

Misbehaviour
  --fault OP=KIND      OP: auth, upload, status, stop, start; KIND: html, empty, 500, hang,
                       refuse (close without answer), no-token (auth only). Repeatable.

  --verbose            print every request line
  --help               this text

GET /sim/log answers the requests received and the uploads checked, as JSON.
)";
}

// These are also the OP spellings that --fault accepts, because operation_named looks names up
// through this function; "?" is reached only for a value outside the enum.
std::string operation_name(Operation operation) {
    switch (operation) {
    case Operation::auth:
        return "auth";
    case Operation::upload:
        return "upload";
    case Operation::status:
        return "status";
    case Operation::stop:
        return "stop";
    case Operation::start:
        return "start";
    }
    return "?";
}

// Any state other than running reads as NOT_INSTALLED.
std::string state_text(ServiceState state) {
    return state == ServiceState::running ? "RUNNING" : "NOT_INSTALLED";
}

namespace {

using command_line::parse_number;
using command_line::Setter;

// An unknown name gives nullopt, which makes the --fault setter reject its value.
std::optional<Operation> operation_named(const std::string& name) {
    for (auto op :
         {Operation::auth, Operation::upload, Operation::status, Operation::stop, Operation::start})
        if (operation_name(op) == name) return op;
    return std::nullopt;
}

// The keys are exactly the KIND spellings of --fault; "500" maps to server_error.
std::optional<Fault> fault_named(const std::string& name) {
    static const std::map<std::string, Fault> faults{
        {"html", Fault::html}, {"empty", Fault::empty},   {"500", Fault::server_error},
        {"hang", Fault::hang}, {"refuse", Fault::refuse}, {"no-token", Fault::no_token}};
    auto it = faults.find(name);
    if (it == faults.end()) return std::nullopt;
    return it->second;
}

} // namespace

std::variant<Options, HelpRequested, std::string>
parse_options(const std::vector<std::string>& args) {
    Options o;
    // Set only by the two password options; when both are given, the last one decides both the
    // password and this flag.
    bool have_password = false;
    const auto millis = command_line::milliseconds;
    // The setters capture o by reference and fill it in as each option is met; --address and
    // --save-upload assign first and then reject an empty value.
    const std::map<std::string, Setter> with_value{
        {"--address", [&](const std::string& v) { return !(o.address = v).empty(); }},
        {"--port", [&](const std::string& v) { return parse_number(v, o.port); }},
        {"--password",
         [&](const std::string& v) {
             o.password = v;
             return have_password = !v.empty();
         }},
        {"--password-file",
         [&](const std::string& v) {
             std::ifstream file(v);
             // Only the first line is the password; an unopenable or empty file rejects the
             // option.
             if (!file || !std::getline(file, o.password)) return false;
             // Drops the carriage return a file with CRLF line endings leaves at the end of the
             // line.
             if (!o.password.empty() && o.password.back() == '\r') o.password.pop_back();
             return have_password = !o.password.empty();
         }},
        {"--passphrase",
         [&](const std::string& v) {
             o.passphrase = v;
             // Any pass phrase is accepted here, even an empty one; whether it opens uploads is
             // judged later by the engine and reported through setup_error.
             return true;
         }},
        {"--config-dir",
         [&](const std::string& v) {
             o.config_dir = v;
             return !v.empty();
         }},
        {"--save-upload", [&](const std::string& v) { return !(o.save_upload = v).empty(); }},
        {"--max-upload-mb",
         [&](const std::string& v) {
             std::size_t mb = 0;
             // The size is in megabytes and must lie in 1 to 2^20, so the shift below yields at
             // most 2^40 bytes.
             if (!parse_number(v, mb) || mb == 0 || mb > (std::size_t(1) << 20)) return false;
             // Megabytes become bytes: --max-upload-mb 5 gives 5 << 20 = 5242880.
             o.max_upload = mb << 20;
             return true;
         }},
        {"--read-rate", [&](const std::string& v) { return parse_number(v, o.read_rate); }},
        {"--state",
         [&](const std::string& v) {
             // Only these two spellings are accepted; anything else rejects the option.
             if (v == "running")
                 o.initial_state = ServiceState::running;
             else if (v == "not-installed")
                 o.initial_state = ServiceState::not_installed;
             else
                 return false;
             return true;
         }},
        {"--stop-ms", millis(o.stop_delay)},
        {"--start-ms", millis(o.start_delay)},
        {"--fault",
         [&](const std::string& v) {
             // Splits at the first '=', so "auth=no-token" gives the operation "auth" and the kind
             // "no-token"; a later --fault for the same operation replaces the earlier one.
             auto eq = v.find('=');
             if (eq == std::string::npos) return false;
             auto op = operation_named(v.substr(0, eq));
             auto fault = fault_named(v.substr(eq + 1));
             if (!op || !fault) return false;
             // no-token describes a log-in answer without a token, so it is refused for every
             // other operation.
             if (*fault == Fault::no_token && *op != Operation::auth) return false;
             o.faults[*op] = *fault;
             return true;
         }},
    };
    const std::map<std::string, command_line::Flag> flags{
        {"--stuck-running", [&] { o.stuck_running = true; }},
        {"--start-fails", [&] { o.start_fails = true; }},
        {"--verbose", [&] { o.verbose = true; }},
    };
    auto read = command_line::read(args, with_value, flags);
    if (std::holds_alternative<HelpRequested>(read)) return HelpRequested{};
    if (auto* error = std::get_if<std::string>(&read)) return *error;
    // Checked after all arguments are read, so option order does not matter and --help succeeds
    // even without a password.
    if (!have_password) return "a log-in password is needed (--password-file FILE)";
    return o;
}

} // namespace engine_sim
