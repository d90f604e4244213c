// The substitute engine: log-in and tokens, the service's transitions, the upload check with the
// project-file code, CORS and the configured faults, all over loopback.
#include "server.hpp"

#include "support.hpp"
#include "vt/passphrase.hpp"
#include "vt/seal.hpp"

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

namespace engine_sim {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using namespace std::chrono_literals;
using nlohmann::json;

// with_defaults gives the engine this phrase unless the test sets a config directory, and
// project_file seals with it by default.
constexpr const char* phrase = "engine-test-phrase";

// The text is compressed into a frame that keeps seal_overhead bytes free, then sealed in place
// with the key derived from the phrase. Passing another phrase gives a file this engine cannot
// open.
std::vector<std::uint8_t> project_file(const std::string& text, std::string_view with = phrase) {
    EXPECT_TRUE(vantor::vt::crypto_ready());
    auto frame = vantor::vt::compress_document(text, vantor::vt::seal_overhead);
    auto bytes = frame.value();
    vantor::vt::seal(bytes, vantor::vt::key_from_passphrase(with).value());
    return bytes;
}

// status stays 0 when no HTTP answer came back (connect failure, timeout or reset), and error then
// holds the reason.
struct Answer {
    unsigned status = 0; // 0: no answer
    std::string body;
    std::string allow_origin;
    std::string error;
    // Parsing does not throw: a body that is not JSON yields a discarded value.
    json json_body() const { return json::parse(body, nullptr, false); }
};

// Options with a few members set.
Options with(const std::function<void(Options&)>& set) {
    Options o;
    set(o);
    return o;
}

// An engine on a loopback port, served from a thread of its own.
class Running {
  public:
    // engine_ is declared before server_, which is built from it, so the engine exists first. The
    // port is read after start because with_defaults asks for port 0, and only then does the
    // serving thread run the context.
    explicit Running(Options options)
        : engine_(with_defaults(std::move(options))), server_(io_, engine_) {
        EXPECT_FALSE(server_.start());
        port_ = server_.endpoint().port();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~Running() {
        // Stopping the context makes run() return in the serving thread, so the join below cannot
        // block forever.
        io_.stop();
        thread_.join();
    }

    // Every call opens a fresh connection on its own io_context, apart from the serving thread's
    // context. It always sends the page's Origin, and adds a Bearer header only for a non-empty
    // token.
    Answer call(http::verb method, const std::string& path, const std::string& body = {},
                const std::string& token = {}, std::chrono::milliseconds timeout = 5s,
                std::map<http::field, std::string> extra = {}) {
        asio::io_context io;
        beast::tcp_stream stream(io);
        Answer answer;
        beast::error_code ec;
        stream.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port_), ec);
        // A refused connection is reported as no answer, with the socket's message.
        if (ec) return {0, {}, {}, ec.message()};
        http::request<http::string_body> request{method, path, 11};
        request.set(http::field::host, "127.0.0.1");
        request.set(http::field::origin, "app://localhost");
        if (!token.empty()) request.set(http::field::authorization, "Bearer " + token);
        for (auto& [field, value] : extra) request.set(field, value);
        request.body() = body;
        // Sets Content-Length from the body, including zero for an empty body.
        request.prepare_payload();
        // The expiry covers both the write and the read. When it passes, the read fails and the
        // call reports no answer, which the hang fault relies on.
        stream.expires_after(timeout);
        http::write(stream, request, ec);
        beast::flat_buffer buffer;
        http::response<http::string_body> response;
        // A synchronous read honours the stream's expiry only through an asynchronous call.
        http::async_read(stream, buffer, response,
                         [&](beast::error_code e, std::size_t) { ec = e; });
        // Returns once the read handler has run, either with the response or with the expiry
        // error.
        io.run();
        if (ec) return {0, {}, {}, ec.message()};
        // A missing Access-Control-Allow-Origin header gives an empty allow_origin.
        return {response.result_int(),
                response.body(),
                std::string(response[http::field::access_control_allow_origin]),
                {}};
    }

    // Uses the default password and yields an empty token when log-in is refused or answers
    // without one.
    std::string log_in() {
        auto answer = call(http::verb::post, "/api/auth", R"({"password":"s3cret"})");
        return answer.json_body().value("token", "");
    }

    Engine& engine() { return engine_; }

  private:
    // The listener is always loopback on a system-chosen port. The password and phrase are kept
    // when the test sets them, and a config directory leaves the phrase unset so that it is read
    // from there.
    static Options with_defaults(Options o) {
        o.address = "127.0.0.1";
        o.port = 0;
        if (o.password.empty()) o.password = "s3cret";
        if (!o.passphrase && !o.config_dir) o.passphrase = phrase;
        return o;
    }
    asio::io_context io_;
    Engine engine_;
    Server server_;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

TEST(EngineSim, LogInGivesATokenOnlyForThePasswordAndOperationsNeedOne) {
    Running engine(Options{});
    struct Case {
        std::string body;
        unsigned status;
    };
    // Only the exact password yields 200 and a token. A wrong or empty one yields 401, and a
    // missing field or a body that is not JSON yields 400.
    for (const auto& [body, status] : std::vector<Case>{{R"({"password":"s3cret"})", 200},
                                                        {R"({"password":"s3cre"})", 401},
                                                        {R"({"password":""})", 401},
                                                        {R"({"pass":"s3cret"})", 400},
                                                        {"not json", 400}}) {
        auto answer = engine.call(http::verb::post, "/api/auth", body);
        EXPECT_EQ(answer.status, status) << body;
        EXPECT_EQ(answer.json_body().contains("token"), status == 200) << body;
    }
    auto token = engine.log_in();
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(engine.call(http::verb::get, "/api/status/master").status, 401u);
    // A token with one extra leading character is refused, so a longer string that contains the
    // token does not pass.
    EXPECT_EQ(engine.call(http::verb::get, "/api/status/master", {}, "0" + token).status, 401u);
    EXPECT_EQ(engine.call(http::verb::put, "/api/vt", "x", "").status, 401u);
    EXPECT_EQ(engine.call(http::verb::get, "/api/status/master", {}, token).status, 200u);
    // A doubled slash is not folded into the known path and yields 404.
    EXPECT_EQ(engine.call(http::verb::get, "//api/status/master", {}, token).status, 404u);
    // The log names requests, never passwords or tokens.
    auto log = engine.call(http::verb::get, "/sim/log").body;
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
    EXPECT_EQ(log.find(token), std::string::npos);
}

std::string status_of(Running& engine, const std::string& token) {
    return engine.call(http::verb::get, "/api/status/master", {}, token)
        .json_body()
        .value("status", "");
}

TEST(EngineSim, TheServiceStopsAndStartsAfterItsDelays) {
    // Both delays are 200 ms, and each check comes 300 ms after the request, past the delay.
    Running engine(with([](Options& o) { o.stop_delay = o.start_delay = 200ms; }));
    auto token = engine.log_in();
    EXPECT_EQ(status_of(engine, token), "RUNNING");
    EXPECT_EQ(engine.call(http::verb::put, "/api/uninstall/master", {}, token).status, 200u);
    // The in-between state shows at once after the 200 answer.
    EXPECT_EQ(status_of(engine, token), "UNINSTALLING");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(status_of(engine, token), "NOT_INSTALLED");
    EXPECT_EQ(engine.call(http::verb::put, "/api/install/master", {}, token).status, 200u);
    EXPECT_EQ(status_of(engine, token), "INSTALLING");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(status_of(engine, token), "RUNNING");
}

// Even with no delay, the stop is answered with 200 and the status is still RUNNING 50 ms later.
TEST(EngineSim, AStuckServiceAcceptsTheStopAndKeepsRunning) {
    Running engine(with([](Options& o) {
        o.stop_delay = 0ms;
        o.stuck_running = true;
    }));
    auto token = engine.log_in();
    EXPECT_EQ(engine.call(http::verb::put, "/api/uninstall/master", {}, token).status, 200u);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(status_of(engine, token), "RUNNING");
}

TEST(EngineSim, AFailingStartShowsInstallingAndFallsBackToNotInstalled) {
    Running engine(with([](Options& o) {
        o.initial_state = ServiceState::not_installed;
        o.start_delay = 100ms;
        o.start_fails = true;
    }));
    auto token = engine.log_in();
    EXPECT_EQ(engine.call(http::verb::put, "/api/install/master", {}, token).status, 200u);
    // The failing start still shows INSTALLING during its delay, and falls back to the state it
    // started from.
    EXPECT_EQ(status_of(engine, token), "INSTALLING");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(status_of(engine, token), "NOT_INSTALLED");
}

TEST(EngineSim, AnUploadIsOpenedAsAProjectFileAndKeptByteForByte) {
    vantor::test::TempDir dir;
    // save_upload names the file where an accepted upload is stored.
    Running engine(with([&](Options& o) { o.save_upload = dir / "received.vt"; }));
    auto token = engine.log_in();
    auto file = project_file(R"({"id":"p","floors":[{"id":"a"},{"id":"b"}]})");
    std::string body(file.begin(), file.end());
    auto answer = engine.call(http::verb::put, "/api/vt", body, token);
    ASSERT_EQ(answer.status, 200u) << answer.body;
    auto report = answer.json_body();
    // The report gives the received length, the number of floors in the opened document and the
    // SHA-256 of the raw bytes as sent.
    EXPECT_EQ(report["bytes"], file.size());
    EXPECT_EQ(report["floors"], 2);
    EXPECT_EQ(report["sha256"], sha256_hex(file));
    EXPECT_EQ(vantor::test::read_text(dir / "received.vt"), body);

    struct Refused {
        std::vector<std::uint8_t> bytes;
        std::string error;
    };
    // A wrong phrase fails authentication; a top-level array and an object as floors are not
    // project documents; three bytes are too short to hold a sealed file.
    for (const auto& [bytes, error] : std::vector<Refused>{
             {project_file(R"({"floors":[]})", "another phrase"), "Unauthenticated aad."},
             {project_file(R"([1,2])"), "not a project document"},
             {project_file(R"({"floors":{}})"), "not a project document"},
             {{1, 2, 3}, "too short"}}) {
        auto refused =
            engine.call(http::verb::put, "/api/vt", std::string(bytes.begin(), bytes.end()), token);
        EXPECT_EQ(refused.status, 400u);
        EXPECT_NE(refused.body.find(error), std::string::npos) << refused.body;
    }
    // A refused upload does not replace the kept one.
    EXPECT_EQ(vantor::test::read_text(dir / "received.vt"), body);
}

TEST(EngineSim, ThePassPhraseComesFromTheApplicationsSettingsFile) {
    vantor::test::TempDir dir;
    vantor::test::write_text(dir / "settings.json", R"({"projectPassphrase":"from settings"})");
    Options options;
    options.password = "pw";
    options.config_dir = dir.path().string();
    // The engine is driven directly through answer, with method, path, authorization and body, and
    // no server.
    Engine engine(options);
    ASSERT_EQ(engine.setup_error(), "");
    auto token =
        engine.answer({"POST", "/api/auth", "",
                       std::span<const std::uint8_t>(
                           reinterpret_cast<const std::uint8_t*>(R"({"password":"pw"})"), 17)});
    auto bearer = "Bearer " + json::parse(token.body)["token"].get<std::string>();
    auto good = project_file(R"({"floors":[]})", "from settings");
    EXPECT_EQ(engine.answer({"PUT", "/api/vt", bearer, good}).status, 200u);
    // A file sealed with the default phrase is refused, so the phrase from the settings file
    // replaces it.
    auto other = project_file(R"({"floors":[]})", vantor::vt::default_passphrase);
    EXPECT_EQ(engine.answer({"PUT", "/api/vt", bearer, other}).status, 400u);
}

TEST(EngineSim, EveryAnswerAndPreflightAllowsThePagesOrigin) {
    Running engine(Options{});
    // A CORS preflight naming a method and a header must get 204 and the page's origin.
    auto preflight = engine.call(http::verb::options, "/api/auth", {}, {}, 5s,
                                 {{http::field::access_control_request_method, "POST"},
                                  {http::field::access_control_request_headers, "content-type"}});
    EXPECT_EQ(preflight.status, 204u);
    EXPECT_EQ(preflight.allow_origin, "app://localhost");
    for (auto answer : {engine.call(http::verb::post, "/api/auth", R"({"password":"x"})"),
                        engine.call(http::verb::get, "/api/status/master")})
        EXPECT_EQ(answer.allow_origin, "app://localhost");
}

TEST(EngineSim, FaultsReplaceTheOperationsAnswer) {
    struct Case {
        Fault fault;
        unsigned status; // 0: no answer at all
        std::string body_start;
    };
    for (const auto& [fault_kind, status, body_start] :
         std::vector<Case>{{Fault::html, 200, "<!DOCTYPE html>"},
                           {Fault::empty, 200, ""},
                           {Fault::server_error, 500, "{"},
                           {Fault::hang, 0, ""},
                           {Fault::refuse, 0, ""}}) {
        // A copy: clang 14 cannot capture a structured binding.
        const Fault fault = fault_kind;
        // Each fault gets a fresh engine, so one fault cannot carry over into the next case.
        Running engine(with([&](Options& o) { o.faults[Operation::status] = fault; }));
        auto token = engine.log_in();
        // The 400 ms limit lets hang end quickly as no answer, and refuse also yields no answer.
        auto answer = engine.call(http::verb::get, "/api/status/master", {}, token, 400ms);
        EXPECT_EQ(answer.status, status) << int(fault) << answer.error;
        EXPECT_EQ(answer.body.substr(0, body_start.size()), body_start);
        if (status) {
            EXPECT_EQ(answer.allow_origin, "app://localhost");
        } else {
            EXPECT_NE(answer.error, "");
        }
        // Only the faulted operation misbehaves.
        EXPECT_EQ(engine.call(http::verb::put, "/api/install/master", {}, token).status, 200u);
    }
    // With no_token, log-in still answers 200 with a JSON object, but without a token field.
    Running tokenless(with([](Options& o) { o.faults[Operation::auth] = Fault::no_token; }));
    auto answer = tokenless.call(http::verb::post, "/api/auth", R"({"password":"s3cret"})");
    EXPECT_EQ(answer.status, 200u);
    EXPECT_TRUE(answer.json_body().is_object());
    EXPECT_FALSE(answer.json_body().contains("token"));
}

TEST(EngineSim, AThrottledUploadOfMoreThanAMegabyteIsReadNoFasterThanItsRate) {
    // read_rate is 1 << 20, one mebibyte a second. The padded file is asserted to be over a
    // mebibyte, so reading it must take at least a second, well within the 20 s limit.
    Running engine(with([](Options& o) { o.read_rate = 1 << 20; }));
    auto token = engine.log_in();
    auto file =
        project_file(R"({"floors":[],"pad":")" + vantor::test::noisy_text(2 << 20, 7) + "\"}");
    ASSERT_GT(file.size(), 1u << 20);
    auto started = std::chrono::steady_clock::now();
    auto answer =
        engine.call(http::verb::put, "/api/vt", std::string(file.begin(), file.end()), token, 20s);
    EXPECT_EQ(answer.status, 200u) << answer.error;
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1s);
}

// parse_options yields Options on success or the message as a string; an empty error in the table
// marks the one accepted line.
TEST(EngineSimOptions, RefusesCommandLinesItCannotServe) {
    struct Case {
        std::vector<std::string> args;
        std::string error; // empty: accepted
    };
    for (const auto& [args, error] : std::vector<Case>{
             {{}, "a log-in password is needed (--password-file FILE)"},
             {{"--password", "x", "--fault", "stop=no-token"},
              "invalid value for --fault: stop=no-token"},
             {{"--password", "x", "--fault", "status=slow"},
              "invalid value for --fault: status=slow"},
             {{"--password", "x", "--state", "paused"}, "invalid value for --state: paused"},
             {{"--password-file", "/nonexistent/pw"},
              "invalid value for --password-file: /nonexistent/pw"},
             {{"--password", "x", "--fault", "auth=hang", "--state", "not-installed"}, ""}}) {
        auto parsed = parse_options(args);
        if (error.empty()) {
            ASSERT_TRUE(std::holds_alternative<Options>(parsed));
            // In the accepted line, --fault auth=hang must also land in the faults map.
            EXPECT_EQ(std::get<Options>(parsed).faults.at(Operation::auth), Fault::hang);
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
            EXPECT_EQ(std::get<std::string>(parsed), error);
        }
    }
    vantor::test::TempDir dir;
    vantor::test::write_text(dir / "pw", "from file\n");
    // The file holds a trailing newline, which must not end up in the password.
    auto parsed = parse_options({"--password-file", dir / "pw"});
    EXPECT_EQ(std::get<Options>(parsed).password, "from file");
}

TEST(EngineSimProgram, StartsOnlyWithAPassword) {
    // Without a password the program exits with 2 and a message that mentions the password.
    auto without = vantor::test::run_program({ENGINE_SIM_PATH, "--port", "0"}, {});
    EXPECT_EQ(without.code, 2);
    EXPECT_NE(without.output.find("password"), std::string::npos);
}

} // namespace
} // namespace engine_sim
