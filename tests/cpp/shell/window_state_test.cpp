// The window's size and maximised state between runs.
#include "fixtures.hpp"
#include "shell/window_state.hpp"

namespace vantor::shell {
namespace {

using testing::ScratchDir;

// The first write must create the missing state/ folder, and the second write fully replaces the
// first, including the maximised flag.
TEST(WindowState, KeepsSizeAndMaximisedStateAcrossWrites) {
    ScratchDir dir;
    std::string path = dir.path("state/window.json"); // the folder does not exist yet
    ASSERT_TRUE(write_window_state(path, {1400, 900, true}));
    auto state = read_window_state(path);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->width, 1400);
    EXPECT_EQ(state->height, 900);
    EXPECT_TRUE(state->maximized);

    ASSERT_TRUE(write_window_state(path, {800, 600, false}));
    state = read_window_state(path);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->width, 800);
    EXPECT_FALSE(state->maximized);
}

// Reading answers nothing for a missing file, empty or truncated text, a non-object, a missing
// maximized field, a width given as a string or a fraction, a zero or negative width, a height too
// big for a 32-bit int, and a maximized that is a number rather than a boolean.
TEST(WindowState, IgnoresAMissingOrDamagedFile) {
    ScratchDir dir;
    EXPECT_FALSE(read_window_state(dir.path("none.json")));
    for (const char* text :
         {"", "{\"width\": 1400, \"height\": 9", "[]", "{\"width\": 1400, \"height\": 900}",
          "{\"width\": \"1400\", \"height\": 900, \"maximized\": false}",
          "{\"width\": 1400.5, \"height\": 900, \"maximized\": false}",
          "{\"width\": 0, \"height\": 900, \"maximized\": false}",
          "{\"width\": -1400, \"height\": 900, \"maximized\": false}",
          "{\"width\": 1400, \"height\": 99999999999, \"maximized\": false}",
          "{\"width\": 1400, \"height\": 900, \"maximized\": 1}"})
        EXPECT_FALSE(read_window_state(dir.write("window.json", text))) << text;
}

} // namespace
} // namespace vantor::shell
