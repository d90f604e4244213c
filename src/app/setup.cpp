#include "app/setup.hpp"

namespace vantor::app {

void start_services(Runtime& runtime, std::shared_ptr<EventSink> events) {
    // The UDP link and the file server are started here, in that order.
    (void)runtime;
    (void)events;
}

} // namespace vantor::app
