// Whole processes around the container: the pass phrase setting as a fresh process reads it, an
// independent implementation reading and writing project files, and saves killed part-way.
#include "support/support.hpp"
#include "vt/container.hpp"
#include "vt/passphrase.hpp"
#include "vt/seal.hpp"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace vantor::vt {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;

// Path of the helper program that the tests start as a separate process, taken from the build
// macro VANTOR_VT_FILE_TOOL.
const std::string tool = VANTOR_VT_FILE_TOOL;

// Runs the interoperability script; its exit code and output.
test::ProgramExit interop(const std::string& mode, const std::string& from, const std::string& to,
                          const std::string& phrase) {
    // The script runs under VANTOR_PYTHON and takes a mode ("decode" or "encode" here), an input
    // path, an output path and the pass phrase as plain arguments.
    return test::run_program({VANTOR_PYTHON, VANTOR_INTEROP_SCRIPT, mode, from, to, phrase});
}

class ProjectFileProcess : public testing::Test {
  protected:
    // Runs once before the suite's first test, and once more for the derived Interop suite, so the
    // in-process open and save read a private configuration home.
    static void SetUpTestSuite() { test::use_private_config_home(); }

    // A configuration home whose settings.json holds `settings`; its XDG_CONFIG_HOME entry.
    std::string config_with(const std::string& settings) {
        // The settings file lives in the app's own subdirectory of the configuration home, and
        // that directory must exist before write_text can create the file.
        fs::create_directories(config.path() / "com.vantor.app");
        write_text(config / "com.vantor.app/settings.json", settings);
        return "XDG_CONFIG_HOME=" + config.path().string();
    }
    // Starts the tool with `args` after its path and with `env` as its one extra environment
    // entry.
    test::ProgramExit run_tool(const std::vector<std::string>& args, const std::string& env) {
        std::vector<std::string> argv{tool};
        argv.insert(argv.end(), args.begin(), args.end());
        return test::run_program(argv, {env});
    }
    // Opens and saves in this process on the fixture's runtime, so they use this process's phrase
    // setting and never the `env` passed to the tool.
    Result<std::string> open(const std::string& path) {
        return test::run_sync(runtime, open_vt(runtime.blocking(), path));
    }
    Result<Unit> save(const std::string& path, const std::string& text) {
        return test::run_sync(runtime, save_vt(runtime.blocking(), path, text));
    }

    // Every test gets a fresh project directory and a fresh configuration home.
    test::TempDir dir, config;
    // Uses the same runtime arguments as the tool's own main.
    Runtime runtime{1, 1, 2};
    // The non-ASCII floor name checks that text comes back byte for byte.
    const std::string text = R"({"floors":[{"name":"一楼 대회의실 ✓","locators":[]}]})";
};

// The tool saves with the phrase from its settings, and the independent decoder, given the same
// phrase, must recover the text.
TEST_F(ProjectFileProcess, ConfiguredPhraseFormsTheKey) {
    const std::string phrase = "Installer phrase ✓";
    // The phrase is pasted into the JSON unescaped, which works only because it holds no quote or
    // backslash.
    auto env = config_with(R"({"projectPassphrase":")" + phrase + "\"}");
    write_text(dir / "doc.json", text);

    auto saved = run_tool({"save", dir / "plan.vt", dir / "doc.json"}, env);
    ASSERT_EQ(saved.code, 0) << saved.output;
    auto decoded = interop("decode", dir / "plan.vt", dir / "decoded.json", phrase);
    ASSERT_EQ(decoded.code, 0) << decoded.output;
    EXPECT_EQ(read_text(dir / "decoded.json"), text);

    // This process uses the default phrase: a different key.
    auto opened = open(dir / "plan.vt");
    // A wrong key shows up as an authentication failure, not as garbled text.
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), "Unauthenticated aad.");
}

TEST_F(ProjectFileProcess, PhraseLongerThan32BytesStopsSaveAndOpen) {
    // Saved in-process with the default phrase, so the later open has a real file and its refusal
    // can only come from the setting.
    ASSERT_TRUE(save(dir / "existing.vt", text).ok());
    auto env =
        config_with(R"({"projectPassphrase":"This phrase is far longer than thirty-two bytes"})");
    write_text(dir / "doc.json", text);
    // The exact output expected from the tool: the error text plus the newline that main appends.
    const std::string refusal = "Project pass phrase is longer than 32 bytes\n";

    // check-setting exits 0 even when it reports a problem, so only its output is compared.
    EXPECT_EQ(run_tool({"check-setting"}, env).output, refusal);
    auto saved = run_tool({"save", dir / "plan.vt", dir / "doc.json"}, env);
    EXPECT_EQ(saved.code, 1);
    EXPECT_EQ(saved.output, refusal);
    // A refused save must not create the target.
    EXPECT_FALSE(fs::exists(dir / "plan.vt"));
    auto opened = run_tool({"open", dir / "existing.vt", dir / "out.json"}, env);
    EXPECT_EQ(opened.code, 1);
    EXPECT_EQ(opened.output, refusal);
}

TEST_F(ProjectFileProcess, CorruptSettingsStopSaveInsteadOfUsingTheDefault) {
    // Settings cut off in the middle of an object, which is not valid JSON.
    auto env = config_with("{\"projectPassphrase\": ");
    write_text(dir / "doc.json", text);
    // The expected message names the full path of the settings file.
    const std::string problem =
        "Settings file " + (config / "com.vantor.app/settings.json") + " is not valid JSON\n";
    EXPECT_EQ(run_tool({"check-setting"}, env).output, problem);
    auto saved = run_tool({"save", dir / "plan.vt", dir / "doc.json"}, env);
    EXPECT_EQ(saved.code, 1);
    EXPECT_EQ(saved.output, problem);
    EXPECT_FALSE(fs::exists(dir / "plan.vt"));
}

// No settings file is written here, so the tool runs with the default phrase and must report "ok".
TEST_F(ProjectFileProcess, DefaultSettingIsAccepted) {
    EXPECT_EQ(run_tool({"check-setting"}, "XDG_CONFIG_HOME=" + config.path().string()).output,
              "ok\n");
}

// A file a few hundred kilobytes long whose document would be 2 GiB of text: the open stops at
// the limit, in a process whose memory stays well below what the text would take.
TEST_F(ProjectFileProcess, DocumentOfTwoGibibytesIsRefusedAsTooLarge) {
    // Crypto must be ready in this process before seal and project_key are used.
    ASSERT_TRUE(crypto_ready().ok());
    // (2 << 30) + 1 = 2147483649 spaces, one byte over 2 GiB; a run-length frame keeps the file
    // itself small.
    Bytes file = test::run_length_frame((std::uint64_t{2} << 30) + 1, ' ');
    // Sealed with this process's default key, which the tool also derives from its empty
    // configuration home, so authentication succeeds and only the size can refuse it.
    seal(file, project_key().value());
    {
        std::ofstream out(dir / "huge.vt", std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
    }
    // The time is only recorded as a property and is never asserted.
    const auto started = std::chrono::steady_clock::now();
    auto opened = run_tool({"open", dir / "huge.vt", dir / "out.json"},
                           "XDG_CONFIG_HOME=" + config.path().string());
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(opened.code, 1);
    EXPECT_EQ(opened.output, "Project file is too large\n");
    // RUSAGE_CHILDREN gives the largest peak of any waited-for child so far, and Linux reports
    // ru_maxrss in kilobytes, so dividing by 1024 gives MiB.
    rusage children{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    const double peak_mib = static_cast<double>(children.ru_maxrss) / 1024;
    RecordProperty("open_seconds", std::to_string(seconds));
    RecordProperty("peak_rss_mib", std::to_string(peak_mib));
    // A peak under 2048 MiB means the tool never held the whole decoded text.
    EXPECT_LT(peak_mib, 2048.0);
}

// PrintTo prints only the name, so a failing 2 MB case does not flood the test output.
struct InteropText {
    std::string name, text;
    friend void PrintTo(const InteropText& t, std::ostream* os) { *os << t.name; }
};

// Reuses the fixture's directories and runtime, with one text per instance.
class Interop : public ProjectFileProcess, public testing::WithParamInterface<InteropText> {};

// The host writes the file in this process, and the independent script must decode it with the
// default phrase.
TEST_P(Interop, IndependentReaderOpensWhatTheHostSaved) {
    ASSERT_TRUE(save(dir / "plan.vt", GetParam().text).ok());
    auto decoded =
        interop("decode", dir / "plan.vt", dir / "decoded.json", std::string(default_passphrase));
    ASSERT_EQ(decoded.code, 0) << decoded.output;
    EXPECT_EQ(read_text(dir / "decoded.json"), GetParam().text);
}

// The independent script writes the file, and the host must open it back to the same text.
TEST_P(Interop, HostOpensWhatTheIndependentWriterSaved) {
    write_text(dir / "doc.json", GetParam().text);
    auto encoded =
        interop("encode", dir / "doc.json", dir / "plan.vt", std::string(default_passphrase));
    ASSERT_EQ(encoded.code, 0) << encoded.output;
    auto opened = open(dir / "plan.vt");
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(opened.value(), GetParam().text);
}

// Empty, non-ASCII and 2,000,000 noisy characters (seed 11); the lambda names each instance after
// its name field.
INSTANTIATE_TEST_SUITE_P(
    Texts, Interop,
    testing::Values(InteropText{"Empty", ""},
                    InteropText{"NonAscii",
                                R"({"floors":[{"name":"一楼 대회의실 Этаж ✓ 🛰"}]})"},
                    InteropText{"TwoMegabytes", test::noisy_text(2'000'000, 11)}),
    [](const auto& info) { return info.param.name; });

// Kills saving processes at moments spread over a whole save, and at moments just after the
// save has begun to touch the disk: the file must always open to the previous or the new text,
// and whatever a killed save leaves behind is recognisably named.
TEST_F(ProjectFileProcess, KilledSaveNeverDamagesThePreviousFile) {
    // Two different 8 MB texts make each save long enough to be killed part-way and tell which
    // text the file holds.
    const std::string texts[2] = {test::noisy_text(8'000'000, 21), test::noisy_text(8'000'000, 22)};
    write_text(dir / "text0", texts[0]);
    write_text(dir / "text1", texts[1]);
    const std::string target = dir / "plan.vt";
    const std::string env = "XDG_CONFIG_HOME=" + config.path().string();
    // Every name the test creates itself; any other name in the directory came from a save.
    const std::set<std::string> own_files{"plan.vt", "text0", "text1"};

    auto started = std::chrono::steady_clock::now();
    // The first save must finish, because it sets the previous file, and its duration scales the
    // delays of the even rounds.
    ASSERT_EQ(run_tool({"save", target, dir / "text0"}, env).code, 0);
    const auto full_save = std::chrono::steady_clock::now() - started;

    // True once the save has created a file beside the target or changed the target itself.
    auto disk_touched = [&](const struct stat& before) {
        // A failed stat (for example while the target is being replaced) or a change of inode,
        // size or modification time counts as touched.
        struct stat now {};
        if (::stat(target.c_str(), &now) != 0 || now.st_ino != before.st_ino ||
            now.st_size != before.st_size || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec ||
            now.st_mtim.tv_sec != before.st_mtim.tv_sec)
            return true;
        // Any name outside the test's own files and the renamed leftovers is a file the save
        // created.
        for (const auto& name : test::list_names(dir.path()))
            if (!own_files.contains(name) && !name.ends_with(".old")) return true;
        return false;
    };

    // Holds the text the target should hold before each round.
    std::string expected = texts[0];
    int killed = 0, killed_while_writing = 0;
    // Eight even rounds kill after timed delays, and eight odd rounds kill just after the disk
    // changes.
    constexpr int rounds = 16;
    for (int round = 0; round < rounds; ++round) {
        // Round 0 saves text1, round 1 saves text0, and so on, so each save replaces the other
        // text.
        const std::string& next = texts[(round + 1) % 2];
        const std::string next_file = dir / ("text" + std::to_string((round + 1) % 2));
        // Temporary files of earlier killed saves stay; set them apart from this round's.
        for (const auto& name : test::list_names(dir.path()))
            if (!own_files.contains(name) && !name.ends_with(".old"))
                fs::rename(dir / name, dir / (name + ".old"));
        // Taken after the leftovers are renamed, so disk_touched compares against the target as
        // this round begins.
        struct stat before {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);

        pid_t child = test::start_program({tool, "save", target, next_file}, {env});
        int code = 0;
        bool exited = false;
        // Even rounds sleep full_save × round / 14: nothing at round 0, then up to a whole save's
        // duration at round 14.
        if (round % 2 == 0) {
            std::this_thread::sleep_for(full_save * round / (rounds - 2));
        } else {
            // Polls every 50 µs until the child exits or the disk changes.
            while (!(exited = ::waitpid(child, &code, WNOHANG) == child) && !disk_touched(before))
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            // Counted only when the child was still running at the moment the disk first changed.
            if (!exited) ++killed_while_writing;
            // The extra delay is 300 µs × (round / 2), for example 0 at round 1 and 2100 µs at
            // round 15.
            std::this_thread::sleep_for(std::chrono::microseconds(300) * (round / 2));
        }
        // A child that has already exited is not killed; one that finishes before the kill lands
        // reports a normal exit code.
        if (!exited) {
            ::kill(child, SIGKILL);
            code = test::wait_child(child);
        } else {
            // Converts the WNOHANG status the way the comparison below expects: the exit code, or
            // the negated signal number.
            code = WIFEXITED(code) ? WEXITSTATUS(code) : -WTERMSIG(code);
        }
        // A save that ends without being killed must have succeeded.
        if (code == -SIGKILL) {
            ++killed;
        } else {
            ASSERT_EQ(code, 0) << "round " << round;
        }

        auto opened = open(target);
        // Opened in-process with the default phrase, which matches the tool's environment with no
        // settings file.
        ASSERT_TRUE(opened.ok()) << "round " << round << ": " << opened.error();
        // Only the previous or the new text is acceptable, never a mix or a truncated file.
        ASSERT_TRUE(opened.value() == expected || opened.value() == next) << "round " << round;
        // A killed save may still have completed, so the next round's expected text is whatever
        // was actually opened.
        expected = opened.value();
    }
    // Both counts must be positive, so some saves really were interrupted, and some of those after
    // the disk had changed.
    EXPECT_GT(killed, 0);
    EXPECT_GT(killed_while_writing, 0);

    // A leftover is the target's name with a leading dot, then ".vantor-save-" and six letters or
    // digits, plus ".old" once a later round has renamed it.
    const std::regex leftover(R"(\.plan\.vt\.vantor-save-[A-Za-z0-9]{6}(\.old)?)");
    for (const auto& name : test::list_names(dir.path())) {
        if (!own_files.contains(name)) {
            EXPECT_TRUE(std::regex_match(name, leftover)) << name;
        }
    }
}

} // namespace
} // namespace vantor::vt
