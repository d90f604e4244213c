// The moment in a file's replacement between the written copy and the rename. The product goes
// straight on; a testing build may hold it there (VANTOR_TEST_SAVE_HOLD_MS), so that a test can
// act while a save is surely under way. The build chooses which definition it links.
#pragma once

namespace vantor::files {

void hold_written_copy();

} // namespace vantor::files
