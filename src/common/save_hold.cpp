/*
 * Links the definition that does not wait, so VANTOR_TEST_SAVE_HOLD_MS has no effect here.
 */
#include "common/save_hold.hpp"

namespace vantor::files {

void hold_written_copy() {}

} // namespace vantor::files
