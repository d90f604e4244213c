// The set-up hook: starts the host's network services once the window exists.
#pragma once

#include "common/event_sink.hpp"
#include "common/runtime.hpp"

#include <memory>

namespace vantor::app {

// Starts the UDP link and then the file server as tasks on the runtime's services; returns at
// once. A service that fails to start only reports on its output stream.
void start_services(Runtime& runtime, std::shared_ptr<EventSink> events);

} // namespace vantor::app
