/*
 * Keeps each request's id in a waiting set until acknowledge or overdue removes it, so overdue
 * answers true at most once, and only when no acknowledgement came.
 */
#include "shell/close_requests.hpp"

namespace vantor::shell {

CloseRequests::Decision CloseRequests::request(bool page_running, bool page_ready) {
    if (!page_running || !page_ready) return {true, 0};
    const std::uint64_t id = next_id_++;
    waiting_.insert(id);
    return {false, id};
}

void CloseRequests::acknowledge(std::uint64_t id) { waiting_.erase(id); }

bool CloseRequests::overdue(std::uint64_t id) { return waiting_.erase(id) > 0; }

} // namespace vantor::shell
