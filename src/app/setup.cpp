#include "app/setup.hpp"

#include "common/report.hpp"
#include "common/settings.hpp"
#include "common/user_dirs.hpp"
#include "http/server.hpp"
#include "udp/link.hpp"

namespace vantor::app {

void start_services(Runtime& runtime, std::shared_ptr<EventSink> events) {
    // A site's firewall may need fixed ports; without settings the system chooses them.
    auto settings = settings::read_port_settings(config_directory());
    for (const auto& problem : settings.problems) print_line(stderr, problem);
    // Both start as tasks on the services' io_context and return at once; a failure to bind
    // is reported by the service itself on its output stream.
    udp::init(runtime.services(), std::move(events), settings.ports.udp);
    http::init(runtime.services(), settings.ports.http);
}

} // namespace vantor::app
