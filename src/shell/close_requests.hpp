// What becomes of a close that the window manager asks while the page intercepts closes. The page
// must acknowledge each request as soon as it receives it; a page that cannot (hung, its web
// process gone, never ready) must not keep the window open.
#pragma once

#include <chrono>
#include <cstdint>
#include <set>

namespace vantor::shell {

class CloseRequests {
  public:
    // How long the page has to acknowledge a request.
    static constexpr std::chrono::milliseconds deadline{5000};

    struct Decision {
        bool close_now = false; // close at once, without the page
        std::uint64_t id = 0;   // otherwise: the request the page is asked about
    };

    // A new request. `page_running`: its web process lives; `page_ready`: the page has said it
    // is ready (and has not begun to load anew since).
    Decision request(bool page_running, bool page_ready);

    // The page has received request `id`; an unknown or repeated id changes nothing.
    void acknowledge(std::uint64_t id);

    // Request `id` reached its deadline: true when it was never acknowledged, so the window must
    // close without the page. Each request is judged once.
    bool overdue(std::uint64_t id);

  private:
    std::uint64_t next_id_ = 1;
    std::set<std::uint64_t> waiting_;
};

} // namespace vantor::shell
