// The directory and path helpers that the project files, the recovery store, the shell's own files
// and the page's fs plug-in all use.
#include "common/file_io.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

namespace vantor::files {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

mode_t mode_of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The application's private folders are made 0700, the page's 0755: every level made gets the
// caller's mode, and a level that already exists is left as it is.
TEST(MakeDirectories, GivesEveryLevelItMakesTheCallersMode) {
    const mode_t old_umask = ::umask(022);
    for (mode_t mode : {mode_t{0700}, mode_t{0755}}) {
        TempDir dir;
        ::chmod(dir.path().c_str(), 0711);
        EXPECT_EQ(make_directories(dir / "a/b/c", mode), 0);
        EXPECT_EQ(mode_of(dir / "a"), mode);
        EXPECT_EQ(mode_of(dir / "a/b/c"), mode);
        EXPECT_EQ(mode_of(dir.path().string()), 0711u);
        EXPECT_EQ(make_directories(dir / "a/b/c", mode), 0) << "already there";
    }
    ::umask(old_umask);
}

// A file in the way fails with "File exists" and is named, wherever it stands in the chain.
TEST(MakeDirectories, NamesTheFileInTheWay) {
    TempDir dir;
    test::write_text(dir / "file", "x");
    for (const std::string& wanted : {dir / "file", dir / "file/below", dir / "file/below/more"}) {
        std::string failed;
        EXPECT_EQ(make_directories(wanted, 0700, &failed), EEXIST) << wanted;
        EXPECT_EQ(failed, dir / "file") << wanted;
    }
}

TEST(IsDirectory, FollowsLinks) {
    TempDir dir;
    fs::create_directory(dir / "real");
    fs::create_directory_symlink(dir / "real", dir / "link");
    test::write_text(dir / "file", "x");
    EXPECT_TRUE(is_directory(dir / "real"));
    EXPECT_TRUE(is_directory(dir / "link"));
    EXPECT_FALSE(is_directory(dir / "file"));
    EXPECT_FALSE(is_directory(dir / "missing"));
}

// The page's path checks and the crash-safe writer resolve alike; they word a loop their own way.
TEST(RealPath, LoopsAreReportedToEachCallerInItsWords) {
    TempDir dir;
    fs::create_symlink(dir / "loop-b", dir / "loop-a");
    fs::create_symlink(dir / "loop-a", dir / "loop-b");
    EXPECT_EQ(real_path(dir / "loop-a").error, ELOOP);
    EXPECT_EQ(resolve_physical(dir / "loop-a").error(),
              "too many levels of symbolic links in " + (dir / "loop-a"));
    const std::uint8_t byte = 1;
    EXPECT_EQ(replace_file(dir / "loop-a", {&byte, 1}).error(),
              "Too many levels of symbolic links");
}

} // namespace
} // namespace vantor::files
