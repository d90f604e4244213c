/*
 * Simulates a service reached through HTTP-like calls. A password login issues bearer tokens, and
 * uploads of sealed project files are checked by unsealing them with a key derived from a
 * passphrase, then decompressing and parsing them. Status, start and stop calls drive a service
 * state whose transitions are scheduled with a deadline and applied when the state is next read.
 * Options inject per-operation faults, and every upload and recorded request is kept for the
 * /sim/log endpoint.
 */
#include "engine.hpp"

#include "common/file_io.hpp"
#include "vt/passphrase.hpp"
#include "vt/seal.hpp"

#include <sodium.h>

#include <iostream>

namespace engine_sim {

using nlohmann::json;

namespace {

Reply json_reply(unsigned status, const json& body) {
    return {status, "application/json", body.dump()};
}

Reply error_reply(unsigned status, const std::string& message) {
    return json_reply(status, {{"error", message}});
}

// Equal-time comparison of two texts of any length, through their digests.
bool same_secret(std::string_view a, std::string_view b) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> da{}, db{};
    crypto_hash_sha256(da.data(), reinterpret_cast<const unsigned char*>(a.data()), a.size());
    crypto_hash_sha256(db.data(), reinterpret_cast<const unsigned char*>(b.data()), b.size());
    return sodium_memcmp(da.data(), db.data(), da.size()) == 0;
}

} // namespace

// Returns a 64-character lowercase hex digest; sodium_bin2hex writes the terminating null that the
// return uses.
std::string sha256_hex(std::span<const std::uint8_t> bytes) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), bytes.data(), bytes.size());
    std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    return hex.data();
}

// Setup failures are stored in setup_error_ instead of thrown, so the engine still answers calls
// and every later upload is refused with that message.
Engine::Engine(Options options) : options_(std::move(options)), state_(options_.initial_state) {
    if (auto ready = vantor::vt::crypto_ready(); !ready) {
        setup_error_ = ready.error();
        return;
    }
    auto phrase =
        options_.passphrase
            ? vantor::Result<std::string>(*options_.passphrase)
            : vantor::vt::read_passphrase_setting(
                  options_.config_dir ? std::optional<std::filesystem::path>(*options_.config_dir)
                                      : vantor::config_directory());
    if (!phrase) {
        setup_error_ = phrase.error();
        return;
    }
    auto key = vantor::vt::key_from_passphrase(phrase.value());
    if (!key)
        setup_error_ = key.error();
    else
        key_ = key.value();
}

// Matches exact method and path only, so a query string or trailing slash gives nullopt.
std::optional<Operation> Engine::operation_of(const std::string& method, const std::string& path) {
    if (method == "POST" && path == "/api/auth") return Operation::auth;
    if (method == "PUT" && path == "/api/vt") return Operation::upload;
    if (method == "GET" && path == "/api/status/master") return Operation::status;
    if (method == "PUT" && path == "/api/uninstall/master") return Operation::stop;
    if (method == "PUT" && path == "/api/install/master") return Operation::start;
    return std::nullopt;
}

std::optional<Fault> Engine::fault(Operation operation) const {
    auto it = options_.faults.find(operation);
    if (it == options_.faults.end()) return std::nullopt;
    return it->second;
}

// A pending transition takes effect lazily, on the first read at or after its deadline.
ServiceState Engine::state(Clock::time_point now) {
    if (pending_ && now >= pending_->second) {
        state_ = pending_->first;
        pending_.reset();
    }
    return state_;
}

std::string Engine::status_text(Clock::time_point now) {
    state(now);
    if (!pending_) return state_text(state_);
    // While a transition is pending, a failing start is still reported as INSTALLING even though
    // its target is not_installed.
    return pending_->first == ServiceState::running || failing_start_ ? "INSTALLING"
                                                                      : "UNINSTALLING";
}

bool Engine::authorised(const std::string& authorization) const {
    constexpr std::string_view scheme = "Bearer ";
    // The header must begin with exactly "Bearer ", case included. Issued tokens are never
    // removed, so any of them stays valid for the engine's lifetime.
    if (authorization.rfind(scheme, 0) != 0) return false;
    return tokens_.contains(authorization.substr(scheme.size()));
}

Reply Engine::log_in(std::span<const std::uint8_t> body) {
    // Parsing does not throw; malformed JSON comes back discarded and gets a 400.
    auto request = json::parse(body.begin(), body.end(), nullptr, false);
    if (request.is_discarded() || !request.is_object() || !request.contains("password") ||
        !request["password"].is_string())
        return error_reply(400, "expected JSON {\"password\": text}");
    if (!same_secret(request["password"].get<std::string>(), options_.password))
        return error_reply(401, "wrong password");
    // Under the no_token fault, login succeeds but no token is issued, so every later protected
    // call gets 401.
    if (fault(Operation::auth) == Fault::no_token) return json_reply(200, {{"result", "ok"}});
    // 24 random bytes become a 48-character hex token.
    std::array<unsigned char, 24> raw{};
    randombytes_buf(raw.data(), raw.size());
    std::array<char, raw.size() * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
    tokens_.insert(hex.data());
    return json_reply(200, {{"token", hex.data()}});
}

UploadReport Engine::check_upload(std::span<const std::uint8_t> body) const {
    UploadReport report;
    // Size and hash are filled in before any check, so refused uploads are still identified in the
    // log.
    report.bytes = body.size();
    report.sha256 = sha256_hex(body);
    if (!setup_error_.empty()) {
        report.error = setup_error_;
        return report;
    }
    vantor::vt::Bytes buffer(body.begin(), body.end());
    // Unseals buffer in place, so the decompression step reads the opened contents.
    if (auto opened = vantor::vt::unseal(buffer, key_); !opened) {
        report.error = opened.error();
        return report;
    }
    auto text = vantor::vt::decompress_document(buffer);
    if (!text) {
        report.error = text.error();
        return report;
    }
    auto document = json::parse(text.value(), nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("floors") ||
        !document["floors"].is_array()) {
        report.error = "not a project document";
        return report;
    }
    report.opened = true;
    report.floors = document["floors"].size();
    return report;
}

Reply Engine::upload(std::span<const std::uint8_t> body) {
    auto report = check_upload(body);
    // Every upload is kept and printed, refused or not. A failed save gives 500 after the upload
    // was already recorded as opened.
    uploads_.push_back(report);
    std::cout << "upload: " << report.bytes << " bytes, sha256 " << report.sha256 << ", "
              << (report.opened ? "a project with " + std::to_string(report.floors) + " floors"
                                : "refused: " + report.error)
              << std::endl;
    if (!report.opened) return error_reply(400, "not a project file: " + report.error);
    if (!options_.save_upload.empty()) {
        if (auto saved = vantor::files::replace_file(options_.save_upload, body); !saved)
            return error_reply(500, "could not keep the upload: " + saved.error());
    }
    return json_reply(
        200, {{"bytes", report.bytes}, {"sha256", report.sha256}, {"floors", report.floors}});
}

Reply Engine::answer(const Call& call, Clock::time_point now) {
    auto operation = operation_of(call.method, call.path);
    if (!operation) {
        // /sim/log is the only unlisted path answered, and it needs no token.
        if (call.method == "GET" && call.path == "/sim/log") return json_reply(200, log());
        return error_reply(404, "no such endpoint");
    }
    if (*operation == Operation::auth) return log_in(call.body);
    if (!authorised(call.authorization)) return error_reply(401, "missing or unknown token");
    switch (*operation) {
    case Operation::upload:
        return upload(call.body);
    case Operation::status:
        return json_reply(200, {{"status", status_text(now)}});
    case Operation::stop:
        // Stop is ignored unless the service is running with nothing pending and stuck_running is
        // off. The reply is "uninstalling" either way.
        if (state(now) == ServiceState::running && !pending_ && !options_.stuck_running)
            pending_.emplace(ServiceState::not_installed, now + options_.stop_delay);
        return json_reply(200, {{"result", "uninstalling"}});
    case Operation::start:
        if (state(now) == ServiceState::not_installed && !pending_) {
            // With start_fails, the scheduled state is not_installed, so status reads INSTALLING
            // until start_delay passes and then falls back.
            failing_start_ = options_.start_fails;
            pending_.emplace(failing_start_ ? ServiceState::not_installed : ServiceState::running,
                             now + options_.start_delay);
        }
        return json_reply(200, {{"result", "installing"}});
    case Operation::auth:
        break;
    }
    // Reached only for auth, which is answered before the switch.
    return error_reply(500, "unreachable");
}

// answer() does not call this; calls are recorded only when the caller records them.
void Engine::record(const std::string& method, const std::string& path,
                    const std::string& outcome) {
    requests_.push_back({{"method", method}, {"path", path}, {"outcome", outcome}});
    if (options_.verbose) std::cout << method << " " << path << " " << outcome << std::endl;
}

json Engine::log() const {
    json uploads = json::array();
    for (const auto& u : uploads_)
        uploads.push_back({{"bytes", u.bytes},
                           {"sha256", u.sha256},
                           {"opened", u.opened},
                           {"error", u.error},
                           {"floors", u.floors}});
    return {{"requests", requests_}, {"uploads", uploads}};
}

} // namespace engine_sim
