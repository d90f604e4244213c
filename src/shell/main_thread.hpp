// The one way work reaches the UI thread from any other thread.
#pragma once

#include <functional>

namespace vantor::shell {

// Queues `fn` to run on the UI thread's main loop; safe from any thread.
void post_to_ui(std::function<void()> fn);

} // namespace vantor::shell
