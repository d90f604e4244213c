// The dispatcher with a real runtime: name matching, argument errors before any body runs, task
// commands answered from the pools and the coverage command answered inline.
#include "app/dispatcher.hpp"
#include "common/answer.hpp"
#include "common/file_io.hpp"
#include "http/server.hpp"
#include "shell/plugins/fs/fs_plugin.hpp"
#include "shell/plugins/fs/fs_scope.hpp"
#include "support/support.hpp"
#include "vt/container.hpp"
#include "vt/passphrase.hpp"
#include "vt/seal.hpp"

#include <atomic>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace vantor::app {
namespace {

using nlohmann::json;
using testing::HasSubstr;

// Members are built in declaration order, so dir and config exist before scope reads
// config.path(). The runtime and scope also exist before the dispatcher takes them, and every test
// gets all of them fresh.
class DispatcherTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { test::use_private_config_home(); }

    // Pairs what dispatch returned with the future that the responder fulfils.
    struct Call {
        bool handled = false;
        std::future<Result<json>> answer;
        std::thread::id answered_on;
    };

    // Dispatches one call; the answer arrives through the future.
    Call call(std::string_view name, json args) {
        // Held by shared_ptr because std::promise cannot be copied, while the responder has to be
        // copyable. The responder keeps the promise alive if it runs on a pool thread after call
        // has returned.
        auto promise = std::make_shared<std::promise<Result<json>>>();
        Call c;
        c.answer = promise->get_future();
        // dispatch returns whether the name was recognised. The responder may run before dispatch
        // returns, as coverage does, or later on a pool thread.
        c.handled = dispatcher.dispatch(name, std::move(args), [promise](Result<json> answer) {
            promise->set_value(std::move(answer));
        });
        return c;
    }
    // Waits at most 30 seconds, so a lost answer fails the test with "no answer" instead of
    // hanging the suite.
    Result<json> answer_of(std::string_view name, json args) {
        auto c = call(name, std::move(args));
        EXPECT_TRUE(c.handled);
        if (c.answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
            return Error{"no answer"};
        return c.answer.get();
    }

    test::TempDir dir;
    test::TempDir config; // the application's configuration directory
    Runtime runtime{1, 2, 2};
    // What the page may read, as the application sets it up: its configuration directory (less
    // the settings file) and what was picked in dialogs.
    std::shared_ptr<shell::FsScope> scope = [this] {
        // The page may read the configuration directory but not settings.json inside it; files
        // picked in dialogs are added by tests through allow_picked.
        auto scope = std::make_shared<shell::FsScope>();
        scope->set_app_dirs({config.path().string()});
        scope->withhold(config / "settings.json");
        return scope;
    }();
    // The reader callback consults the shared scope on every read, so permissions a test adds
    // later take effect without rebuilding the dispatcher.
    Dispatcher dispatcher{runtime, [scope = scope](const std::string& path) {
                              return shell::read_file_in_scope(*scope, path);
                          }};
};

// Names differing only in case, trailing space or prefix, or belonging to a plugin are all
// rejected. dispatch returns false and the responder is never called.
TEST_F(DispatcherTest, UnknownAndCaseDifferentNamesAreNotHandled) {
    const std::string file = dir / "plan.vt";
    for (std::string_view name : {"Open_vt", "SAVE_VT", "save_vt ", "save", "", "savevt",
                                  "generate_coverage_Points", "plugin:fs|write"}) {
        std::atomic<int> answers = 0;
        EXPECT_FALSE(dispatcher.dispatch(name, {{"path", file}, {"data", "{}"}},
                                         [&answers](Result<json>) { ++answers; }))
            << name;
        EXPECT_EQ(answers, 0) << name;
    }
    runtime.stop(); // anything that had been started has now run
    // No file exists, so no save body ran for "SAVE_VT" or "save_vt " even though they carried
    // valid arguments.
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A missing required key is reported with both the key and the command in backticks.
TEST_F(DispatcherTest, OpenWithoutPathNamesKeyAndCommand) {
    auto answer = answer_of("open_vt", json::object());
    ASSERT_FALSE(answer.ok());
    EXPECT_THAT(answer.error(), HasSubstr("`path`"));
    EXPECT_THAT(answer.error(), HasSubstr("`open_vt`"));
    EXPECT_THAT(answer.error(), HasSubstr("missing required key path"));
}

TEST_F(DispatcherTest, SaveWithoutDataLeavesTheFileUntouched) {
    const std::string file = dir / "plan.vt";
    test::write_text(file, "previous bytes");
    // The inode and mtime are recorded because an atomic replace would change the inode even with
    // equal bytes, and a rewrite in place would change the mtime.
    struct stat before {};
    ::stat(file.c_str(), &before);

    auto answer = answer_of("save_vt", {{"path", file}});
    ASSERT_FALSE(answer.ok());
    EXPECT_THAT(answer.error(), HasSubstr("`data`"));
    EXPECT_THAT(answer.error(), HasSubstr("`save_vt`"));
    EXPECT_EQ(test::read_text(file), "previous bytes");
    struct stat after {};
    ::stat(file.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // No temporary or backup file was left beside the original.
    EXPECT_EQ(test::list_names(dir.path()), std::vector<std::string>{"plan.vt"});
}

// save_vt answers null and ignores unknown keys. open_vt answers the saved text as a JSON string,
// and non-ASCII names survive the round trip.
TEST_F(DispatcherTest, SaveThenOpenThroughTheCommands) {
    const std::string file = dir / "plan.vt";
    const std::string text = R"({"floors":[{"name":"一楼"}]})";
    auto saved = answer_of("save_vt", {{"path", file}, {"data", text}, {"ignored", 1}});
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved.value(), json(nullptr));
    auto opened = answer_of("open_vt", {{"path", file}});
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(opened.value(), json(text));

    auto missing = answer_of("open_vt", {{"path", dir / "absent.vt"}});
    ASSERT_FALSE(missing.ok());
    // The error is the plain system message, without the path.
    EXPECT_EQ(missing.error(), "No such file or directory");
}

// read_project_file serves only the file most recently opened or saved. Here that is: nothing at
// first, so refused; then second after the two saves; then first after the open.
TEST_F(DispatcherTest, ReadsBackOnlyTheProjectFileLastOpenedOrSaved) {
    const std::string first = dir / "first.vt";
    const std::string second = dir / "second.vt";
    auto refused = answer_of("read_project_file", {{"path", first}});
    ASSERT_FALSE(refused.ok());
    EXPECT_THAT(refused.error(), HasSubstr("is not the open project's file"));

    ASSERT_TRUE(answer_of("save_vt", {{"path", first}, {"data", R"({"floors":[]})"}}).ok());
    ASSERT_TRUE(answer_of("save_vt", {{"path", second}, {"data", R"({"floors":[1]})"}}).ok());
    ASSERT_TRUE(answer_of("open_vt", {{"path", first}}).ok());
    auto read = answer_of("read_project_file", {{"path", first}});
    ASSERT_TRUE(read.ok()) << read.error();
    // The answer is raw bytes, and they equal the file as it lies on disk.
    ASSERT_TRUE(is_bytes_answer(read.value()));
    auto bytes = read.value().get_binary();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), test::read_text(first));

    // Another file, even one saved earlier, is refused; a failed open changes nothing.
    for (const std::string& other : {second, std::string("/etc/passwd")})
        EXPECT_FALSE(answer_of("read_project_file", {{"path", other}}).ok()) << other;
    // The failed open leaves first as the current file, so the next read still succeeds.
    EXPECT_FALSE(answer_of("open_vt", {{"path", dir / "absent.vt"}}).ok());
    EXPECT_TRUE(answer_of("read_project_file", {{"path", first}}).ok());
}

// A save whose text refers to held parts (pictures sent once per run) writes the bytes a save
// of the whole text writes: after decryption the two files are the same zstd frame.
TEST_F(DispatcherTest, SaveWithPartsWritesWhatAFullSaveWrites) {
    // parted has a recovery store, a reader that always fails, and no start path. The fixture's
    // dispatcher has no store, which the last refused case relies on.
    auto store = std::make_shared<recovery::RecoveryStore>(dir / "recovery");
    Dispatcher parted{runtime, [](const std::string&) -> Result<vt::Bytes> { return Error{"no"}; },
                      std::nullopt, store};
    // Unlike answer_of this waits without a limit. It checks that each name is handled.
    auto answer = [&](Dispatcher& d, std::string_view name, json args) {
        auto promise = std::make_shared<std::promise<Result<json>>>();
        auto future = promise->get_future();
        EXPECT_TRUE(d.dispatch(name, std::move(args),
                               [promise](Result<json> a) { promise->set_value(std::move(a)); }));
        return future.get();
    };
    const std::string nonce = "00112233445566778899aabbccddeeff";
    // The trailing quote, backslash, é and newline make the picture's JSON form contain escapes,
    // so a part has to be expanded as its exact escaped text.
    const json picture = "data:image/png;base64," + std::string(70'000, 'Q') + "\"\\é\n";
    const json plan = {{"floors", {{{"name", "Halle \"A\""}, {"pictures", {picture, picture}}}}}};
    const std::string whole = plan.dump();
    // A part reference is the nonce and the part id, joined by a colon, written as a JSON string.
    const std::string token = "\"" + nonce + ":7\"";
    std::string text = whole;
    // Replaces every occurrence of the picture's JSON text with the token, so both pictures in the
    // floor point at part 7. The search restarts from the beginning each time, and that ends
    // because the token never contains the picture.
    for (auto at = text.find(picture.dump()); at != std::string::npos;
         at = text.find(picture.dump()))
        text.replace(at, picture.dump().size(), token);
    // Part 7 holds the picture's JSON text. Part 8 is held too but is left out of the save's parts
    // list.
    ASSERT_TRUE(answer(parted, "put_recovery_part", {{"id", "7"}, {"json", picture.dump()}}));
    ASSERT_TRUE(answer(parted, "put_recovery_part", {{"id", "8"}, {"json", "\"unused\""}}));

    const std::string with_parts = dir / "parts.vt", full = dir / "full.vt";
    auto saved = answer(parted, "save_vt",
                        {{"path", with_parts}, {"data", text}, {"nonce", nonce}, {"parts", {"7"}}});
    ASSERT_TRUE(saved.ok()) << saved.error();
    ASSERT_TRUE(answer(parted, "save_vt", {{"path", full}, {"data", whole}}));
    // Reads a file, requires it to unseal with the project key, and returns the bytes as they
    // stand after that call.
    auto frame = [](const std::string& path) {
        auto bytes = files::read_whole_file(path).value();
        EXPECT_TRUE(vt::unseal(bytes, vt::project_key().value()));
        return bytes;
    };
    EXPECT_EQ(frame(with_parts), frame(full));
    // Opening the parted save gives back the whole text, with the tokens expanded.
    EXPECT_EQ(answer(parted, "open_vt", {{"path", with_parts}}).value(), json(whole));

    // The part stays held for the next save; the one that save did not list is gone.
    const std::string before = test::read_text(with_parts);
    struct Case {
        Dispatcher* dispatcher;
        json args;
        std::string error;
    };
    // Each case carries only the token as data, so a wrongly accepted save would visibly change
    // the file. Part 9 was never put, and part 7 as a number fails the string check. The fixture's
    // dispatcher fails because it has no store.
    const Case refused[] = {
        {&parted, {{"data", token}, {"nonce", nonce}, {"parts", {"8"}}}, "unknown recovery part 8"},
        {&parted, {{"data", token}, {"nonce", nonce}, {"parts", {"9"}}}, "unknown recovery part 9"},
        {&parted,
         {{"data", token}, {"nonce", nonce}},
         "save_vt: nonce and parts (an array of part ids) go together"},
        {&parted,
         {{"data", token}, {"nonce", nonce}, {"parts", {7}}},
         "save_vt: a part id is not a string"},
        {&dispatcher,
         {{"data", token}, {"nonce", nonce}, {"parts", {"7"}}},
         "recovery files are not available"},
    };
    for (const auto& c : refused) {
        json args = c.args;
        args["path"] = with_parts;
        auto refusal = answer(*c.dispatcher, "save_vt", std::move(args));
        ASSERT_FALSE(refusal.ok()) << c.error;
        EXPECT_EQ(refusal.error(), c.error);
    }
    // Compares against the text read after the good save, so none of the five refusals wrote
    // anything.
    EXPECT_EQ(test::read_text(with_parts), before) << "a refused save leaves the file as it was";
    // Part 7 is still held after the refusals, and saving with it again gives the same frame as
    // the full save.
    ASSERT_TRUE(answer(parted, "save_vt",
                       {{"path", with_parts}, {"data", text}, {"nonce", nonce}, {"parts", {"7"}}}));
    EXPECT_EQ(frame(with_parts), frame(full));
}

// The coverage command is computed on the calling thread.
TEST_F(DispatcherTest, CoveragePointsAreAnsweredInline) {
    auto c = call("generate_coverage_points", {{"locatorPoint", {{"x", 1}, {"y", 2}, {"z", 3}}},
                                               {"rotate", {0, 0, 0}},
                                               {"availableAngle", 0.5}});
    ASSERT_TRUE(c.handled);
    // Answered before dispatch returned: no waiting.
    ASSERT_EQ(c.answer.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
    auto answer = c.answer.get();
    ASSERT_TRUE(answer.ok()) << answer.error();
    const json& points = answer.value();
    ASSERT_TRUE(points.is_array());
    ASSERT_EQ(points.size(), 32u);
    for (const auto& p : points) {
        ASSERT_TRUE(p.is_object());
        EXPECT_EQ(p.size(), 3u);
        EXPECT_TRUE(p["x"].is_number() && p["y"].is_number());
        EXPECT_EQ(p["z"], 0.0);
    }
    EXPECT_EQ(points[0].begin().key(), "x");
    // With no rotation, the first point lies at the locator's height times tan(availableAngle)
    // along x. That is 1 + 3·tan(0.5) ≈ 1 + 3·0.5463 ≈ 2.639, with y unchanged at 2.
    EXPECT_NEAR(points[0]["x"].get<double>(), 1 + std::tan(0.5) * 3, 1e-5);
    EXPECT_NEAR(points[0]["y"].get<double>(), 2, 1e-6);
}

// rotate may be given as an object of named angles; one lacking yaw is refused with an error
// naming both rotate and yaw.
TEST_F(DispatcherTest, CoverageArgumentErrors) {
    const json point = {{"x", 1}, {"y", 2}, {"z", 3}};
    auto no_yaw = call("generate_coverage_points", {{"locatorPoint", point},
                                                    {"rotate", {{"pitch", 0}, {"roll", 0}}},
                                                    {"availableAngle", 0.5}});
    ASSERT_TRUE(no_yaw.handled);
    auto error = no_yaw.answer.get();
    ASSERT_FALSE(error.ok());
    EXPECT_THAT(error.error(), HasSubstr("`rotate`"));
    EXPECT_THAT(error.error(), HasSubstr("yaw"));

    // The first failing argument in extraction order is the one reported.
    auto none = call("generate_coverage_points", json::object());
    // Extraction order is locatorPoint, then rotate, then availableAngle. An empty object
    // therefore names locatorPoint, and with the first two present the error names availableAngle.
    EXPECT_THAT(none.answer.get().error(), HasSubstr("`locatorPoint`"));
    auto no_angle =
        call("generate_coverage_points", {{"locatorPoint", point}, {"rotate", {0, 0, 0}}});
    EXPECT_THAT(no_angle.answer.get().error(), HasSubstr("`availableAngle`"));
}

// locatorPoint may also be an array of three numbers. At z = 0 every point collapses onto the
// locator's x and y.
TEST_F(DispatcherTest, CoverageAnswerCarriesOnlyFiniteNumbers) {
    // A locator on the floor would divide zero by zero in the projection.
    auto answer = answer_of(
        "generate_coverage_points",
        {{"locatorPoint", {4, 5, 0}}, {"rotate", {0, 0.3, 0.1}}, {"availableAngle", 0.5}});
    ASSERT_TRUE(answer.ok());
    for (const auto& p : answer.value()) {
        EXPECT_EQ(p["x"], 4.0);
        EXPECT_EQ(p["y"], 5.0);
    }
    // nlohmann::json writes NaN and infinity as null, so finding no "null" shows every number is
    // finite.
    EXPECT_EQ(answer.value().dump().find("null"), std::string::npos);
}

// add_file reads a path through the scope reader and serves its bytes under the given name in the
// process file table.
TEST_F(DispatcherTest, AddFileServesOnlyWhatThePageMayRead) {
    const std::string picked = dir / "firmware.bin", config_file = config / "notes.txt",
                      settings = config / "settings.json", unpicked = dir / "other.bin";
    // The length of 11 keeps the NUL byte, so the check shows binary content is copied intact.
    test::write_text(picked, std::string("\x00\xff firmware", 11));
    test::write_text(config_file, "notes");
    test::write_text(settings, R"({"projectPassphrase":"secret"})");
    test::write_text(unpicked, "not picked");
    std::filesystem::create_symlink(settings, dir / "link-to-settings.json");
    ASSERT_TRUE(scope->allow_picked(picked, shell::ScopeEntry::Kind::file, false));
    // The symlink is picked, yet it is refused below because it resolves to the withheld settings
    // file.
    ASSERT_TRUE(
        scope->allow_picked(dir / "link-to-settings.json", shell::ScopeEntry::Kind::file, false));

    auto& table = http::process_files();
    // Both allowed sources are served under the same name; the config file comes last, so the
    // entry afterwards holds "notes".
    for (const std::string& path : {picked, config_file}) {
        auto added = answer_of("add_file", {{"filename", "fw.bin"}, {"path", path}});
        ASSERT_TRUE(added.ok()) << path << ": " << added.error();
        auto served = table.find("fw.bin");
        ASSERT_TRUE(served);
        EXPECT_EQ(std::string(served->begin(), served->end()), test::read_text(path));
    }
    // Refused paths: one outside the scope, the withheld file, a picked link to it, a path that
    // reaches it through "..", an unpicked file, an absent file and a relative path.
    for (const std::string& path :
         {std::string("/etc/passwd"), settings, dir / "link-to-settings.json",
          config.path().string() + "/../" + config.path().filename().string() + "/settings.json",
          unpicked, config / "absent.bin", std::string("relative.bin")}) {
        auto refused = answer_of("add_file", {{"filename", "fw.bin"}, {"path", path}});
        ASSERT_FALSE(refused.ok()) << path;
        // Every refusal gives the same text, whatever the cause.
        EXPECT_EQ(refused.error(), "Error reading file") << path;
        // A refused add leaves the earlier entry in place, still the 5 bytes of "notes".
        EXPECT_EQ(table.find("fw.bin")->size(), 5u) << path; // still the notes
        EXPECT_FALSE(table.find("secret")) << path;
    }
}

TEST_F(DispatcherTest, HttpInfoReachesThePageWithThePortFirst) {
    // The server starts in the background, so the port is polled for up to 500 × 10 ms = 5 s.
    http::init(runtime.services());
    for (int i = 0; i < 500 && !http::http_port(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(http::http_port());
    auto answer = answer_of("get_http_info", {{"ignored", true}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    // The answer is checked as JSON text because order matters here. Sorted keys would put
    // local_addrs before port, while the text has to start with the port.
    const std::string text = answer_json_text(answer.value());
    EXPECT_THAT(text, testing::StartsWith(R"({"port":)" + std::to_string(*http::http_port()) +
                                          R"(,"local_addrs":[)"));
    auto parsed = json::parse(text);
    EXPECT_TRUE(parsed["local_addrs"].is_array());
}

// The fixture's dispatcher was given no start path and answers null.
TEST_F(DispatcherTest, AnswersTheProjectPathGivenAtStartOrNull) {
    EXPECT_EQ(answer_of("start_project_path", json::object()).value(), json(nullptr));
    Dispatcher with_path{runtime,
                         [scope = scope](const std::string& path) {
                             return shell::read_file_in_scope(*scope, path);
                         },
                         "/srv/site.vt"};
    std::optional<Result<json>> answer;
    // The answer is read right after dispatch with no waiting, so this command is answered
    // synchronously.
    EXPECT_TRUE(with_path.dispatch("start_project_path", json::object(),
                                   [&answer](Result<json> a) { answer = std::move(a); }));
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_EQ(answer->value(), json("/srv/site.vt"));
}

} // namespace
} // namespace vantor::app
