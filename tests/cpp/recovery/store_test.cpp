// Recovery files between runs: a live run's work is never offered to another, a run that was
// killed leaves its work for the next, taking it over keeps it safe, and files that do not open
// are set aside once. Other runs are real processes (forked), killed with SIGKILL.
#include "common/file_io.hpp"
#include "recovery/store.hpp"
#include "support/support.hpp"
#include "vt/container.hpp"
#include "vt/seal.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vantor::recovery {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

class RecoveryTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { test::use_private_config_home(); }

    // Another run in a process of its own: it writes `document` as its recovery file, says so,
    // and waits to be killed.
    struct OtherRun {
        pid_t pid = -1;
        void kill() {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
        ~OtherRun() { kill(); }
    };
    void start_other_run(OtherRun& run, const std::string& document,
                         std::optional<std::string> file_path) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        run.pid = ::fork();
        ASSERT_GE(run.pid, 0);
        if (run.pid == 0) {
            ::close(ready[0]);
            RecoveryStore store(dir.path());
            char ok = store.write(document, file_path) ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char ok = 0;
        ASSERT_EQ(::read(ready[0], &ok, 1), 1);
        ::close(ready[0]);
        ASSERT_EQ(ok, '1');
    }

    test::TempDir dir;
};

TEST_F(RecoveryTest, LiveRunsWorkIsNeverOfferedAndAKilledRunsWorkIsOfferedOnce) {
    const std::string document = R"({"floors":[{"name":"Hall"}]})";
    OtherRun other;
    start_other_run(other, document, "/home/u/site.vt");

    RecoveryStore mine(dir.path());
    auto listed = mine.list();
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_THAT(listed.value().files, IsEmpty()) << "the other run still holds its lock";

    other.kill();
    listed = mine.list();
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed.value().files.size(), 1u);
    const LeftWork left = listed.value().files[0];
    EXPECT_EQ(left.file_path, std::optional<std::string>("/home/u/site.vt"));
    EXPECT_NEAR(static_cast<double>(left.saved_at_ms),
                static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count()),
                60'000.0);

    // Claimed by this run: a third one started meanwhile does not offer it.
    RecoveryStore third(dir.path());
    EXPECT_THAT(third.list().value().files, IsEmpty());

    // Taken over: the work is this run's recovery file now, and the other run's files are gone.
    auto read = mine.read(left.id);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read.value(), document);
    EXPECT_FALSE(mine.read(left.id)) << "offered once";
    EXPECT_THAT(test::list_names(dir.path()),
                testing::UnorderedElementsAre(mine.instance() + ".recovery",
                                              mine.instance() + ".lock",
                                              third.instance() + ".lock"));
}

TEST_F(RecoveryTest, TakenOverWorkStaysUntilDiscardedOrTheRunEndsCleanly) {
    OtherRun other;
    start_other_run(other, "restored", std::nullopt);
    other.kill();

    {
        RecoveryStore crashed_again(dir.path(), "second-run");
        auto listed = crashed_again.list();
        ASSERT_EQ(listed.value().files.size(), 1u);
        EXPECT_EQ(listed.value().files[0].file_path, std::nullopt);
        ASSERT_EQ(crashed_again.read(listed.value().files[0].id).value(), "restored");
        // Ends without `end_cleanly`, as a killed run would.
    }

    RecoveryStore next(dir.path());
    auto listed = next.list();
    ASSERT_EQ(listed.value().files.size(), 1u);
    EXPECT_EQ(listed.value().files[0].id, "second-run");
    ASSERT_TRUE(next.discard(std::string("second-run")));
    EXPECT_THAT(test::list_names(dir.path()), ElementsAre(next.instance() + ".lock"));

    ASSERT_TRUE(next.write("own work", std::nullopt));
    ASSERT_TRUE(next.discard(std::nullopt));
    EXPECT_THAT(test::list_names(dir.path()), ElementsAre(next.instance() + ".lock"));

    ASSERT_TRUE(next.write("own work", std::nullopt));
    next.end_cleanly();
    EXPECT_THAT(test::list_names(dir.path()), IsEmpty());
    EXPECT_FALSE(next.write("too late", std::nullopt));
}

TEST_F(RecoveryTest, FilesThatDoNotOpenAreSetAsideOnceAndNeverBlockTheRest) {
    {
        RecoveryStore good(dir.path(), "good");
        ASSERT_TRUE(good.write("good work", std::nullopt));
    }
    // Damaged, sealed under another key, sealed right but not a recovery file, a foreign name.
    test::write_text(dir / "damaged.recovery", "not sealed at all");
    vt::Bytes foreign = vt::compress_document("{\"floors\":[]}", vt::seal_overhead).value();
    vt::Key other_key{};
    other_key.fill(7);
    vt::seal(foreign, other_key);
    test::write_text(dir / "foreign.recovery", std::string(foreign.begin(), foreign.end()));
    auto project = vt::seal_document("{\"floors\":[]}").value();
    test::write_text(dir / "project.recovery", std::string(project.begin(), project.end()));
    test::write_text(dir / "Odd Name.recovery", "x");

    RecoveryStore mine(dir.path());
    auto listed = mine.list();
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed.value().files.size(), 1u);
    EXPECT_EQ(listed.value().files[0].id, "good");
    std::vector<std::string> aside = listed.value().set_aside;
    std::sort(aside.begin(), aside.end());
    ASSERT_EQ(aside.size(), 4u);
    EXPECT_THAT(aside[0], StartsWith("Odd Name.recovery.corrupt-"));
    EXPECT_THAT(aside[1], StartsWith("damaged.recovery.corrupt-"));
    EXPECT_THAT(aside[2], StartsWith("foreign.recovery.corrupt-"));
    EXPECT_THAT(aside[3], StartsWith("project.recovery.corrupt-"));
    EXPECT_EQ(test::read_text(dir / aside[1]), "not sealed at all") << "kept as it was";

    auto again = mine.list();
    EXPECT_THAT(again.value().set_aside, IsEmpty()) << "reported once";
    EXPECT_EQ(again.value().files.size(), 1u);
}

// The id of the one run whose lock file appeared since `known` was listed.
std::string new_run_id(const std::vector<std::string>& known, const std::vector<std::string>& now) {
    for (const auto& name : now)
        if (name.ends_with(".lock") && std::find(known.begin(), known.end(), name) == known.end())
            return name.substr(0, name.size() - 5);
    return {};
}

TEST_F(RecoveryTest, TemporaryFilesOfRunsThatAreGoneAreRemovedAtStartALiveRunsAreKept) {
    OtherRun live, killed;
    start_other_run(live, "live work", std::nullopt);
    const std::string live_id = new_run_id({}, test::list_names(dir.path()));
    auto before = test::list_names(dir.path());
    start_other_run(killed, "killed work", std::nullopt);
    const std::string killed_id = new_run_id(before, test::list_names(dir.path()));
    ASSERT_FALSE(live_id.empty());
    ASSERT_FALSE(killed_id.empty());
    killed.kill();

    const std::vector<std::string> kept = {
        "." + live_id + ".recovery.vantor-save-Aa0Bb1", // possibly being written right now
        ".Odd Name.recovery.vantor-save-Cc2Dd3",        // no run's name
        ".site.vt.vantor-save-Ee4Ff5",                  // not a recovery file's
        "notes.recovery.vantor-save-Gg6Hh7",            // not a temporary file's name
    };
    const std::vector<std::string> removed = {
        "." + killed_id + ".recovery.vantor-save-Ii8Jj9", // its run was killed
        ".ended-run.recovery.vantor-save-Kk0Ll1",         // its run ended: no lock file
    };
    for (const auto& name : kept) test::write_text(dir / name, "part of a write");
    for (const auto& name : removed) test::write_text(dir / name, "part of a write");

    RecoveryStore mine(dir.path());
    auto names = test::list_names(dir.path());
    for (const auto& name : kept) EXPECT_THAT(names, testing::Contains(name));
    for (const auto& name : removed) EXPECT_THAT(names, testing::Not(testing::Contains(name)));

    // The killed run's work is still offered, the live run's still not.
    auto listed = mine.list();
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed.value().files.size(), 1u);
    EXPECT_EQ(listed.value().files[0].id, killed_id);
}

TEST_F(RecoveryTest, EveryReadDuringRepeatedWritesSeesOneWholeVersion) {
    RecoveryStore writer(dir.path(), "writer");
    const std::string first = test::noisy_text(1 << 20, 1);
    const std::string second = test::noisy_text(1 << 20, 2);
    ASSERT_TRUE(writer.write(first, std::nullopt));

    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, torn{0};
    std::thread reader([&] {
        while (!done) {
            auto bytes = files::read_whole_file(dir / "writer.recovery");
            if (!bytes) {
                ++torn;
                continue;
            }
            auto text = vt::open_document(std::move(bytes).value());
            if (!text || !(text.value().ends_with(first) || text.value().ends_with(second))) ++torn;
            ++reads;
        }
    });
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(writer.write(i % 2 ? first : second, "/p/a.vt"));
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_THAT(test::list_names(dir.path()), ElementsAre("writer.lock", "writer.recovery"))
        << "no temporary file is left";
}

TEST_F(RecoveryTest, AnUnusableDirectoryFailsWritesWithAReasonAndListsNothing) {
    test::write_text(dir / "plain-file", "");
    RecoveryStore store(dir / "plain-file");
    auto written = store.write("work", std::nullopt);
    ASSERT_FALSE(written);
    EXPECT_THAT(written.error(), testing::HasSubstr("plain-file"));
    EXPECT_THAT(store.list().value().files, IsEmpty());
}

// Long strings as parts: the page's text with string tokens, and what the host splices in.
constexpr std::string_view nonce = "0123456789abcdef0123456789abcdef";
std::string token(std::string_view id) {
    return "\"" + std::string(nonce) + ":" + std::string(id) + "\"";
}

TEST(SplicePartsTest, ReplacesWholeStringTokensOnlyAndFailsOnUnknownIds) {
    const std::map<std::string, std::string, std::less<>> parts{{"1", R"("data:AAAA")"},
                                                                {"22", R"("\u00e9\"\\\n")"}};
    struct Case {
        std::string text, expected;
    };
    const std::string n(nonce);
    const Case cases[] = {
        {R"({"a":)" + token("1") + "}", R"({"a":"data:AAAA"})"},
        // The same part twice, and as an array member next to another.
        {"[" + token("1") + "," + token("22") + "," + token("1") + "]",
         R"(["data:AAAA","\u00e9\"\\\n","data:AAAA"])"},
        // Look-alikes stay: a token inside a longer string, after an escaped quote, another nonce,
        // no digits, a letter after the digits.
        {R"(["x )" + n + R"(:1","\")" + n + R"(:1\"","fedcba9876543210fedcba9876543210:1",")" + n +
             R"(:",")" + n + R"(:1a"])",
         R"(["x )" + n + R"(:1","\")" + n + R"(:1\"","fedcba9876543210fedcba9876543210:1",")" + n +
             R"(:",")" + n + R"(:1a"])"},
        // A string ending in an escaped backslash ends there: the token after it is whole.
        {R"(["a\\",)" + token("22") + "]", R"(["a\\","\u00e9\"\\\n"])"},
        {"", ""},
    };
    for (const auto& c : cases) {
        auto spliced = splice_parts(c.text, nonce, parts);
        ASSERT_TRUE(spliced) << c.text << ": " << spliced.error();
        EXPECT_EQ(spliced.value(), c.expected) << c.text;
    }
    auto unknown = splice_parts("[" + token("1") + "," + token("3") + "]", nonce, parts);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "unknown recovery part 3");
    EXPECT_FALSE(splice_parts("[]", "", parts)) << "an empty nonce would match \":1\"";
}

TEST_F(RecoveryTest, WritesSpliceHeldPartsDropUnusedOnesAndRefuseUnknownOnes) {
    const std::string picture = "\"data:image/png;base64," + std::string(100'000, 'Q') + "\"";
    const std::string whole =
        R"({"floors":[{"pictures":[)" + picture + "," + picture + R"(],"name":"Hall"}]})";
    const std::string text =
        R"({"floors":[{"pictures":[)" + token("1") + "," + token("1") + R"(],"name":"Hall"}]})";
    const std::string n(nonce);
    {
        RecoveryStore store(dir.path(), "parted");
        EXPECT_EQ(store.put_part("1", "\"open").error(), "recovery part 1 is not a JSON string");
        EXPECT_FALSE(store.put_part("1", R"("a" "b")"));
        EXPECT_FALSE(store.put_part("../1", picture));
        ASSERT_TRUE(store.put_part("1", picture));
        ASSERT_TRUE(store.put_part("2", R"("unused")"));

        auto unknown = store.write(text, std::nullopt, PartList{n, {"1", "5"}});
        ASSERT_FALSE(unknown);
        EXPECT_EQ(unknown.error(), "unknown recovery part 5");
        EXPECT_EQ(store.write(R"([)" + token("2") + "]", std::nullopt, PartList{n, {"1"}}).error(),
                  "unknown recovery part 2")
            << "a token must name a listed part";

        // Failed writes keep every part; a written one keeps only those it lists.
        ASSERT_TRUE(store.write(text, "/home/u/site.vt", PartList{n, {"1"}}));
        EXPECT_EQ(store.write(token("2"), std::nullopt, PartList{n, {"2"}}).error(),
                  "unknown recovery part 2");
        ASSERT_TRUE(store.write(text, "/home/u/site.vt", PartList{n, {"1"}}))
            << "part 1 is still held";
    }
    RecoveryStore next(dir.path());
    auto listed = next.list();
    ASSERT_EQ(listed.value().files.size(), 1u);
    EXPECT_EQ(next.read("parted").value(), whole);
}

} // namespace
} // namespace vantor::recovery
