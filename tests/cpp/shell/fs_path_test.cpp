/*
 * Checks resolve_physical, which turns an absolute path into the one it names on disk by following
 * each symlink and "..", plus the component-wise is_within and is_child_of tests.
 */
#include "fixtures.hpp"
#include "shell/fs_path.hpp"

namespace vantor::shell {
namespace {

using testing::ScratchDir;

TEST(ResolvePhysical, FollowsLinksAndDotsAgainstTheDisk) {
    ScratchDir dir;
    dir.write("real/inner/file.txt", "x");
    fs::create_directory_symlink(dir.path("real/inner"), dir.path("link"));
    fs::create_directory_symlink("real", dir.path("relative-link"));
    fs::create_symlink("/etc", dir.path("real/to-etc"));

    EXPECT_EQ(resolve_physical(dir.path("link/file.txt")).value(), dir.path("real/inner/file.txt"));
    EXPECT_EQ(resolve_physical(dir.path("relative-link/./inner/../inner/file.txt")).value(),
              dir.path("real/inner/file.txt"));
    // ".." after a link leaves the link's target, not the link's own folder.
    EXPECT_EQ(resolve_physical(dir.path("link/../x")).value(), dir.path("real/x"));
    // A link to /etc is followed even though it leaves the scratch directory; resolving reports
    // where a path lands and judges nothing.
    EXPECT_EQ(resolve_physical(dir.path("real/to-etc/passwd")).value(), "/etc/passwd");
    // Missing parts are folded lexically; links after them are followed once they exist again.
    EXPECT_EQ(resolve_physical(dir.path("missing/a/../b")).value(), dir.path("missing/b"));
    EXPECT_EQ(resolve_physical(dir.path("missing/../link/file.txt")).value(),
              dir.path("real/inner/file.txt"));
}

TEST(ResolvePhysical, RefusesWhatCannotBeResolved) {
    ScratchDir dir;
    fs::create_symlink(dir.path("loop-b"), dir.path("loop-a"));
    fs::create_symlink(dir.path("loop-a"), dir.path("loop-b"));
    // Two links pointing at each other never reach a real file, so resolution must fail instead of
    // following them forever.
    EXPECT_FALSE(resolve_physical(dir.path("loop-a/x")).ok());
    EXPECT_FALSE(resolve_physical("relative/path").ok());
    EXPECT_FALSE(resolve_physical("").ok());
    // The 18-character string holds a NUL after "/tmp/a"; a C call would stop there, so the path
    // is refused whole.
    EXPECT_FALSE(resolve_physical(std::string("/tmp/a\0/etc/passwd", 18)).ok());
}

// is_within compares whole components, so "/ab" is not within "/a", and a path is within itself;
// is_child_of demands exactly one more component.
TEST(ResolvePhysical, WithinAndChild) {
    EXPECT_TRUE(is_within("/a/b", "/a"));
    EXPECT_TRUE(is_within("/a", "/a"));
    EXPECT_FALSE(is_within("/ab", "/a"));
    EXPECT_TRUE(is_within("/x", "/"));
    EXPECT_TRUE(is_child_of("/a/b", "/a"));
    EXPECT_FALSE(is_child_of("/a/b/c", "/a"));
    EXPECT_FALSE(is_child_of("/a", "/a"));
    EXPECT_TRUE(is_child_of("/a", "/"));
}

} // namespace
} // namespace vantor::shell
