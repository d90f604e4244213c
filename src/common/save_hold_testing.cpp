// Testing builds: VANTOR_TEST_SAVE_HOLD_MS, when set, is how long each replacement waits with its
// copy written before it renames it over the file.
#include "common/save_hold.hpp"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace vantor::files {

void hold_written_copy() {
    const char* ms = std::getenv("VANTOR_TEST_SAVE_HOLD_MS");
    if (!ms) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::strtol(ms, nullptr, 10)));
}

} // namespace vantor::files
