/*
 * Table tests for the lexical path helpers, which work on strings alone and never touch the disk.
 */
#include "shell/path_ops.hpp"

#include "common/file_io.hpp"

#include <gtest/gtest.h>

namespace vantor::shell::paths {
namespace {

struct Case {
    const char* input;
    const char* expected;
};

// An empty path becomes "." and a trailing slash survives; ".." cannot climb above "/", so "/../x"
// gives "/x", while a relative path keeps its leading "..", as "a/../.." gives "..".
TEST(PathOps, Normalize) {
    for (auto [input, expected] : std::initializer_list<Case>{{"", "."},
                                                              {"/", "/"},
                                                              {"//a//b/", "/a/b/"},
                                                              {"/a/./b/../c", "/a/c"},
                                                              {"a/../..", ".."},
                                                              {"../a/./b", "../a/b"},
                                                              {"/../x", "/x"},
                                                              {"a/b/..", "a"},
                                                              {"./", "./"}})
        EXPECT_EQ(normalize(input), expected) << input;
}

// parent_directory ignores a trailing slash, so "/a/b/" gives "/a", and folds doubled separators,
// so "/a//b" gives "/a"; a bare name gives ".".
TEST(PathOps, DirnameBasenameExtname) {
    for (auto [input, expected] : std::initializer_list<Case>{{"", "."},
                                                              {"/", "/"},
                                                              {"a", "."},
                                                              {"/a", "/"},
                                                              {"/a/b/", "/a"},
                                                              {"a/b", "a"},
                                                              {"/a//b", "/a"}})
        EXPECT_EQ(files::parent_directory(input), expected) << input;
    // "/" has no base name, so basename returns the empty string.
    for (auto [input, expected] : std::initializer_list<Case>{
             {"", ""}, {"/", ""}, {"/a/b/", "b"}, {"/x/.bashrc", ".bashrc"}})
        EXPECT_EQ(basename(input), expected) << input;
    // Only the last dot of the last component counts: ".bashrc" and ".." have none, "a." gives
    // ".", dots in a directory name are ignored, and a trailing slash is skipped with case kept.
    for (auto [input, expected] : std::initializer_list<Case>{{"a.vt", ".vt"},
                                                              {"a.tar.gz", ".gz"},
                                                              {".bashrc", ""},
                                                              {"a.", "."},
                                                              {"..", ""},
                                                              {"a/b.c/d", ""},
                                                              {"/x/y.VT/", ".VT"}})
        EXPECT_EQ(extname(input), expected) << input;
    // The suffix is cut only when something would remain, so ".vt" stays whole; a trailing slash
    // is dropped first.
    EXPECT_EQ(basename("/p/site.vt", std::string_view(".vt")), "site");
    EXPECT_EQ(basename(".vt", std::string_view(".vt")), ".vt"); // never down to nothing
    EXPECT_EQ(basename("a/b.vt/", std::string_view(".vt")), "b");
}

TEST(PathOps, JoinAndResolve) {
    // Empty segments are skipped and the joined result normalised: "a" then "../b" leaves "b", and
    // the last segment's trailing slash survives.
    EXPECT_EQ(join({"a", "", "../b", "c/"}), "b/c/");
    EXPECT_EQ(join({}), ".");
    EXPECT_EQ(join({"/", "..", "x"}), "/x");
    EXPECT_EQ(join({"/home/u/Documents", "Untitled Project.vt"}),
              "/home/u/Documents/Untitled Project.vt");
    // resolve starts again at each absolute segment, so "/b" drops "a"; "c/.." cancels; unlike
    // join, the trailing slash of "d/" is dropped; a relative result is placed under the given
    // working directory.
    EXPECT_EQ(resolve({"a", "/b", "c/..", "d/"}, "/cwd"), "/b/d");
    EXPECT_EQ(resolve({"x/../y"}, "/cwd"), "/cwd/y");
    EXPECT_EQ(resolve({}, "/cwd"), "/cwd");
    EXPECT_TRUE(is_absolute("/x"));
    EXPECT_FALSE(is_absolute("x/y"));
    EXPECT_FALSE(is_absolute(""));
}

} // namespace
} // namespace vantor::shell::paths
