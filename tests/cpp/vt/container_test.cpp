// save_vt and open_vt end to end on real files, with the built-in default pass phrase.
#include "support/support.hpp"
#include "vt/container.hpp"
#include "vt/document_codec.hpp"
#include "vt/passphrase.hpp"
#include "vt/seal.hpp"

#include <csignal>
#include <fcntl.h>
#include <future>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor::vt {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;
using testing::ElementsAre;
using testing::IsEmpty;

// User and group id taken on by the forked saves that must run unprivileged.
constexpr uid_t nobody = 65534;

// Fixture with a fresh temporary directory, the target path plan.vt inside it and a runtime whose
// blocking executor runs save_vt and open_vt.
class ProjectFile : public testing::Test {
  protected:
    // Runs once before the suite so the key comes from the built-in default phrase, not from the
    // user's own settings.
    static void SetUpTestSuite() { test::use_private_config_home(); }

    Result<Unit> save(const std::string& path, std::string text) {
        // Both helpers block the test until the coroutine has finished on runtime.
        return test::run_sync(runtime, save_vt(runtime.blocking(), path, std::move(text)));
    }
    Result<std::string> open(const std::string& path) {
        return test::run_sync(runtime, open_vt(runtime.blocking(), path));
    }
    std::string open_error(const std::string& path) {
        auto opened = open(path);
        // A success becomes text starting with "opened: ", so a test that expects an error shows
        // what was decoded instead.
        return opened ? "opened: " + opened.value() : opened.error();
    }
    // A file sealed under the default key around arbitrary plaintext.
    void write_sealed(const std::string& path, Bytes plaintext) {
        // seal works in place, growing plaintext into ciphertext, tag and nonce, 28 bytes longer
        // than the input.
        seal(plaintext, key_from_passphrase(default_passphrase).value());
        write_text(path, std::string(plaintext.begin(), plaintext.end()));
    }
    std::vector<std::string> names() const { return test::list_names(dir.path()); }

    test::TempDir dir;
    // Declared after dir so that dir is already built when this initializer reads its path.
    std::string file = dir / "plan.vt";
    Runtime runtime{1, 2, 2};
};

// The sealing of a message made piece by piece: whatever the pieces' lengths (inside one key-stream
// block, across blocks, empty), the result is a sealed buffer that `unseal` authenticates and
// decrypts to the message.
TEST(SealStreamTest, AnySplitOfTheMessageSealsIt) {
    // This test has no fixture, so it checks for itself that the crypto layer is ready.
    ASSERT_TRUE(crypto_ready());
    const Key key = key_from_passphrase(default_passphrase).value();
    Bytes message(5000);
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>(i * 7);
    // Pieces end inside, at and across 64-byte boundaries, and include an empty piece and a
    // one-byte last piece. The empty split and {64, 64, 64} do not cover all 5000 bytes.
    const std::vector<std::vector<std::size_t>> splits = {
        {},       {5000}, {1, 63, 64, 65, 0, 127, 128, 4552}, {64, 64, 64}, {7, 7, 7, 7, 4972},
        {4999, 1}};
    for (const auto& split : splits) {
        // Encrypts a full copy in place; resize then cuts off the bytes past the last piece, so
        // the expected plaintext is the first at bytes of message.
        Bytes sealed = message;
        SealStream stream(key);
        std::size_t at = 0;
        for (std::size_t length : split) {
            stream.encrypt(std::span(sealed).subspan(at, length));
            at += length;
        }
        sealed.resize(at);
        // finish returns the bytes that follow the ciphertext and is called only after the last
        // encrypt.
        auto tail = stream.finish();
        sealed.insert(sealed.end(), tail.begin(), tail.end());
        Bytes opened = sealed;
        ASSERT_TRUE(unseal(opened, key)) << "split of " << split.size();
        EXPECT_EQ(opened, Bytes(message.begin(), message.begin() + static_cast<long>(at)));
        // Flips one ciphertext bit, or a bit of the tail when at is 0, and unseal must then refuse
        // the buffer.
        sealed[at / 2] ^= 1;
        EXPECT_FALSE(unseal(sealed, key));
    }
}

// Each save uses a fresh nonce, so equal texts give files of equal size whose every part differs.
TEST_F(ProjectFile, TwoSavesOfOneTextDifferAndBothOpen) {
    const std::string text = R"({"floors":[{"name":"Ground"}],"locators":[]})";
    ASSERT_TRUE(save(dir / "a.vt", text).ok());
    ASSERT_TRUE(save(dir / "b.vt", text).ok());
    auto a = read_text(dir / "a.vt"), b = read_text(dir / "b.vt");
    EXPECT_EQ(a.size(), b.size());
    EXPECT_NE(a.substr(0, a.size() - 12), b.substr(0, b.size() - 12)); // ciphertext and tag
    EXPECT_NE(a.substr(a.size() - 12), b.substr(b.size() - 12));       // nonce
    EXPECT_EQ(open(dir / "a.vt").value(), text);
    EXPECT_EQ(open(dir / "b.vt").value(), text);
}

TEST_F(ProjectFile, LayoutIsCiphertextTagNonceAroundOneFrame) {
    const std::string text = "{\"name\":\"Site\"}";
    ASSERT_TRUE(save(file, text).ok());
    auto raw = read_text(file);
    Bytes expected_frame = compress_document(text).value();
    // Of the 28 extra bytes, the last 12 are the nonce (see the test above), which leaves 16 for
    // the tag.
    ASSERT_EQ(raw.size(), expected_frame.size() + 28);
    Bytes sealed(raw.begin(), raw.end());
    ASSERT_TRUE(unseal(sealed, key_from_passphrase(default_passphrase).value()).ok());
    EXPECT_EQ(sealed, expected_frame);
}

TEST_F(ProjectFile, EveryFlippedBitFailsAuthentication) {
    ASSERT_TRUE(save(file, R"({"floors":[1,2,3]})").ok());
    const std::string original = read_text(file);
    // Each bit is flipped on its own, starting again from original each time. Every variant must
    // be refused at authentication, before any decompression.
    for (std::size_t bit = 0; bit < original.size() * 8; ++bit) {
        std::string changed = original;
        changed[bit / 8] = static_cast<char>(changed[bit / 8] ^ (1 << (bit % 8)));
        write_text(file, changed);
        // Damage to the ciphertext, tag or nonce all gives the same message.
        ASSERT_EQ(open_error(file), "Unauthenticated aad.")
            << "bit " << bit << " of " << original.size() * 8;
    }
}

TEST_F(ProjectFile, MissingOrAddedBytesFailAuthentication) {
    ASSERT_TRUE(save(file, "{}").ok());
    const std::string original = read_text(file);
    // Removing or adding a byte at either end moves where the nonce and tag are read from.
    for (std::string changed : {original.substr(1), original.substr(0, original.size() - 1),
                                original + '\0', '\0' + original}) {
        write_text(file, changed);
        EXPECT_EQ(open_error(file), "Unauthenticated aad.");
    }
}

TEST_F(ProjectFile, FileFromAnotherPassPhraseFailsAuthentication) {
    Bytes frame = compress_document("{}").value();
    // The key is a valid one from another phrase, so only authentication can tell the file apart.
    seal(frame, key_from_passphrase("Another-Site-Key-9").value());
    write_text(file, std::string(frame.begin(), frame.end()));
    EXPECT_EQ(open_error(file), "Unauthenticated aad.");
}

TEST_F(ProjectFile, FilesShorterThanTagAndNonceFail) {
    // Sizes 0 to 27 cannot hold tag plus nonce; StartsWith lets the message continue with details.
    for (std::size_t size = 0; size < 28; ++size) {
        write_text(file, std::string(size, '\x5a'));
        EXPECT_THAT(open_error(file), testing::StartsWith("File is too short to be a project file"))
            << size;
    }
}

TEST_F(ProjectFile, AuthenticatedButBrokenPlaintextNamesTheStep) {
    // An empty plaintext seals to exactly 28 bytes that authenticate but hold no zstd frame.
    write_sealed(file, {});
    EXPECT_EQ(read_text(file).size(), 28u);
    EXPECT_EQ(open_error(file), "zstd stream did not finish");

    Bytes trailing = compress_document("{}").value();
    trailing.push_back('!');
    write_sealed(file, trailing);
    EXPECT_EQ(open_error(file), "Write after end of stream");

    write_sealed(file, compress_document("{\"name\":\"\xff\"}").value());
    // Index 9 is the byte just after {"name":" in the decompressed text, so UTF-8 positions count
    // from the start of the plaintext.
    EXPECT_EQ(open_error(file), "invalid utf-8 sequence of 1 bytes from index 9");

    Bytes header_only = compress_document("{}").value();
    header_only.resize(5);
    write_sealed(file, header_only);
    EXPECT_EQ(open_error(file), "zstd stream did not finish");

    // Forty bytes of 0x11 authenticate but are not a zstd frame.
    write_sealed(file, Bytes(40, 0x11));
    EXPECT_EQ(open_error(file), "Unknown frame descriptor");
}

TEST_F(ProjectFile, TextSurvivesByteForByte) {
    // The length 13 keeps the embedded NUL. The 3 MB noisy text shows that open_vt's text limit
    // lies above that size.
    for (std::string text :
         {std::string(),
          std::string(R"({"floors":[{"name":"一楼 대회의실 Этаж ✓ 🛰"}]})"),
          std::string("{\"nul\":\"a\0b\"}", 13), test::noisy_text(3'000'000, 7)}) {
        ASSERT_TRUE(save(file, text).ok());
        auto opened = open(file);
        ASSERT_TRUE(opened.ok()) << opened.error();
        EXPECT_EQ(opened.value(), text);
    }
}

// The second, much shorter save must shrink the file to its own size and leave no temporary beside
// it.
TEST_F(ProjectFile, ReplacingALongerFileLeavesNoTrailingBytes) {
    ASSERT_TRUE(save(file, test::noisy_text(200'000, 1)).ok());
    ASSERT_TRUE(save(file, "{}").ok());
    // A fresh frame of "{}" plus 28 bytes of tag and nonce.
    EXPECT_EQ(fs::file_size(file), compress_document("{}").value().size() + 28);
    EXPECT_EQ(open(file).value(), "{}");
    EXPECT_THAT(names(), ElementsAre("plan.vt"));
}

TEST_F(ProjectFile, OsErrorsOfOpen) {
    // Errors carry the operating system's text for the failing call, without the path.
    EXPECT_EQ(open_error(dir / "absent.vt"), "No such file or directory");
    EXPECT_EQ(open_error(dir.path().string()), "Is a directory");
}

// A failed save creates nothing, neither the missing directory nor a temporary.
TEST_F(ProjectFile, SaveIntoAMissingDirectoryCreatesNothing) {
    auto saved = save(dir / "missing/plan.vt", "{}");
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "No such file or directory");
    EXPECT_THAT(names(), IsEmpty());
}

TEST_F(ProjectFile, SaveOntoADirectoryFailsWithTheOsText) {
    fs::create_directory(dir / "folder.vt");
    auto saved = save(dir / "folder.vt", "{}");
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "Is a directory");
    EXPECT_THAT(names(), ElementsAre("folder.vt"));
}

// Saving through a link, direct, chained or dangling, writes the final target, and the links stay
// links.
TEST_F(ProjectFile, SymbolicLinksAreReplacedWhereTheyPoint) {
    fs::create_directory(dir / "real");
    ASSERT_TRUE(save(dir / "real/plan.vt", "old").ok());
    fs::create_symlink("real/plan.vt", dir / "relative.vt");
    fs::create_symlink(dir / "relative.vt", dir / "chain.vt");
    // dangling.vt points at real/new.vt, which does not exist yet.
    fs::create_symlink(dir / "real/new.vt", dir / "dangling.vt");

    ASSERT_TRUE(save(dir / "chain.vt", "via chain").ok());
    EXPECT_TRUE(fs::is_symlink(dir / "chain.vt"));
    EXPECT_TRUE(fs::is_symlink(dir / "relative.vt"));
    EXPECT_EQ(open(dir / "real/plan.vt").value(), "via chain");

    ASSERT_TRUE(save(dir / "dangling.vt", "created").ok());
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.vt"));
    EXPECT_EQ(open(dir / "real/new.vt").value(), "created");
    EXPECT_THAT(test::list_names(dir / "real"), ElementsAre("new.vt", "plan.vt"));

    // Two links that point at each other make resolution fail with the system's loop error.
    fs::create_symlink("loop-b.vt", dir / "loop-a.vt");
    fs::create_symlink("loop-a.vt", dir / "loop-b.vt");
    auto looped = save(dir / "loop-a.vt", "{}");
    ASSERT_FALSE(looped.ok());
    EXPECT_EQ(looped.error(), "Too many levels of symbolic links");
}

// Replacing a file keeps its mode bits, while a new file gets 0666 filtered by the process umask.
TEST_F(ProjectFile, PermissionBitsAreKeptAndNewFilesFollowTheUmask) {
    ASSERT_TRUE(save(file, "first").ok());
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(save(file, "second").ok());
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // With umask 027, 0666 becomes 0640, the owner read/write and group read expected below. The
    // mask is restored before any ASSERT can return early.
    const mode_t previous = ::umask(027);
    auto saved = save(dir / "new.vt", "{}");
    ::umask(previous);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(fs::status(dir / "new.vt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ProjectFile, LongFileNamesStillGetATemporaryName) {
    // At 253 bytes the name leaves little room under the usual 255-byte limit for a temporary
    // name; the save must still work and leave only the target.
    const std::string name = std::string(250, 'n') + ".vt";
    ASSERT_TRUE(save(dir / name, "{}").ok());
    EXPECT_EQ(open(dir / name).value(), "{}");
    EXPECT_THAT(names(), ElementsAre(name));
}

// Eight different 400 kB texts are saved at once on the commands executor. The file that remains
// must be one of them in full, with no temporaries left.
TEST_F(ProjectFile, SimultaneousSavesToOnePathLeaveOneWholeFile) {
    std::vector<std::string> texts;
    for (unsigned i = 0; i < 8; ++i) texts.push_back(test::noisy_text(400'000, i));
    std::vector<std::future<std::optional<Result<Unit>>>> saves;
    for (const auto& text : texts)
        saves.push_back(asio::co_spawn(runtime.commands(),
                                       test::optional_of(save_vt(runtime.blocking(), file, text)),
                                       asio::use_future));
    // get() waits for each save, and every save must report success.
    for (auto& s : saves) EXPECT_TRUE(s.get()->ok());
    auto opened = open(file);
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_THAT(texts, testing::Contains(opened.value()));
    EXPECT_THAT(names(), ElementsAre("plan.vt"));
}

// The checks below need a process whose limits or identity differ from the test's own, so the
// save runs in a forked child and the parent looks at the files afterwards.
class FailedSave : public ProjectFile {
  protected:
    void SetUp() override {
        // A fork must not copy running pool threads; the parent opens files with a new runtime.
        runtime.stop();
        old_text = "{\"version\":\"old\"}";
        // Every FailedSave test starts from a sealed old document, so the tests can check it
        // survives a failed save.
        write_sealed(file, compress_document(old_text).value());
    }
    // Saves `text` in a child limited to `max_file_size` bytes per file and, optionally, running
    // as the unprivileged user; answers the save's error text, or "saved".
    std::string save_in_child(const std::string& text, rlim_t max_file_size, bool as_nobody) {
        // The lambda runs in a forked child and its string is the result. Groups and gid are
        // dropped before the uid, since once the uid is unprivileged they could no longer be
        // changed.
        return test::in_child([&]() -> std::string {
            // As `setpriv --reuid --regid --clear-groups` would: no trace of root's groups.
            if (as_nobody &&
                (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
                 ::setresuid(nobody, nobody, nobody) != 0))
                return "dropping to the unprivileged user failed";
            // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with "File too large" instead
            // of killing the child.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{max_file_size, max_file_size};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "setrlimit failed";
            // Only the forking thread exists in the child, so it needs a runtime of its own.
            Runtime child_runtime(1, 1, 1);
            auto saved =
                test::run_sync(child_runtime, save_vt(child_runtime.blocking(), file, text));
            return saved ? "saved" : saved.error();
        });
    }
    std::string reopen() {
        Runtime fresh(1, 1, 1);
        auto opened = test::run_sync(fresh, open_vt(fresh.blocking(), file));
        return opened ? opened.value() : opened.error();
    }
    void hand_file_to_nobody() {
        // The file becomes nobody's while the directory stays root's. nobody can then write the
        // file but cannot create a temporary beside it.
        ASSERT_EQ(::chown(file.c_str(), nobody, nobody), 0);
        ::chmod(file.c_str(), 0644);
    }

    std::string old_text;
    const std::string big_text = test::noisy_text(1'000'000, 3);
};

TEST_F(FailedSave, FileSizeLimitKeepsThePreviousFileAndNoTemporary) {
    // The save passes the 64 KiB file limit, and the temporary it started must be gone afterwards.
    EXPECT_EQ(save_in_child(big_text, 64 * 1024, false), "File too large");
    EXPECT_EQ(reopen(), old_text);
    EXPECT_THAT(names(), ElementsAre("plan.vt"));
}

TEST_F(FailedSave, ReadOnlyDirectoryFallsBackToWritingTheFileInPlace) {
    hand_file_to_nobody();
    struct stat before {};
    ::stat(file.c_str(), &before);
    EXPECT_EQ(save_in_child("{}", RLIM_INFINITY, true), "saved");
    struct stat after {};
    ::stat(file.c_str(), &after);
    // Same inode: the file was rewritten in place, not replaced by a rename.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(reopen(), "{}");
    EXPECT_EQ(fs::file_size(file), compress_document("{}").value().size() + 28); // cut to size
    EXPECT_THAT(names(), ElementsAre("plan.vt"));
}

TEST_F(FailedSave, InPlaceWriteThatCannotFitLeavesThePreviousFile) {
    hand_file_to_nobody();
    EXPECT_EQ(save_in_child(big_text, 64 * 1024, true), "File too large");
    // The old document is still readable, so the in-place path must not cut the file short before
    // the new bytes fit.
    EXPECT_EQ(reopen(), old_text);
}

// The directory is the user's, so a rename would succeed; the file itself is not writable.
TEST_F(FailedSave, FileTheUserMayNotWriteIsNeverReplaced) {
    struct Case {
        const char* what;
        uid_t owner;
        mode_t mode;
    };
    // In each case nobody has no write permission. nobody's own file is 0444, and the root files
    // are 0644 and 0664 with group root, a group nobody left through setgroups(0).
    for (const Case& c :
         {Case{"own read-only file", nobody, 0444}, Case{"another user's file", 0, 0644},
          Case{"another user's file, group writable", 0, 0664}}) {
        // Ownership is reset on every pass, so the cases do not depend on each other.
        ASSERT_EQ(::chown(dir.path().c_str(), nobody, nobody), 0);
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        const std::string before = read_text(file);
        EXPECT_EQ(save_in_child("{}", RLIM_INFINITY, true), "Permission denied") << c.what;
        EXPECT_EQ(read_text(file), before) << c.what;
        EXPECT_THAT(names(), ElementsAre("plan.vt")) << c.what; // no temporary left
        struct stat info {};
        ::stat(file.c_str(), &info);
        EXPECT_EQ(info.st_uid, c.owner) << c.what;
        // Owner and mode are unchanged, so no replacement file took over the path.
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.what;
    }
    EXPECT_EQ(reopen(), old_text);
}

TEST_F(FailedSave, NeitherDirectoryNorFileWritable) {
    ::chmod(file.c_str(), 0644); // still root's
    EXPECT_EQ(save_in_child("{}", RLIM_INFINITY, true), "Permission denied");
    EXPECT_EQ(reopen(), old_text);
}

} // namespace
} // namespace vantor::vt
