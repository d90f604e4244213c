#include "app/setup.hpp"

#include "http/server.hpp"
#include "udp/link.hpp"

namespace vantor::app {

void start_services(Runtime& runtime, std::shared_ptr<EventSink> events) {
    // Both start as tasks on the services' io_context and return at once; a failure to bind
    // is reported by the service itself on its output stream.
    udp::init(runtime.services(), std::move(events));
    http::init(runtime.services());
}

} // namespace vantor::app
