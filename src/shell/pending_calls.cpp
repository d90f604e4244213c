/*
 * Counts the calls still at work under a mutex, so the shell can wait for the count to reach zero,
 * and wraps responders so that each call is answered only once, including when its responder is
 * dropped.
 */
#include "shell/pending_calls.hpp"

#include <atomic>

namespace vantor::shell {

std::shared_ptr<void> PendingCalls::hold() {
    {
        std::lock_guard lock(mutex_);
        ++held_;
    }
    // The hold keeps the counter alive: it may be released after the shell is gone.
    auto self = shared_from_this();
    // The deleter runs when the last copy of the hold goes, whichever thread holds it.
    return std::shared_ptr<void>(nullptr, [self](void*) { self->release(); });
}

void PendingCalls::release() {
    std::lock_guard lock(mutex_);
    if (--held_ == 0) idle_.notify_all();
}

bool PendingCalls::wait_idle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // Returns false when the limit passes with something still held.
    return idle_.wait_for(lock, limit, [this] { return held_ == 0; });
}

namespace {

struct Once {
    std::string name;
    Responder respond;
    std::shared_ptr<void> hold;
    std::atomic<bool> answered = false;

    void answer(Result<nlohmann::json> result) {
        // Among racing answers only the first one, which flips the flag, gets through.
        if (answered.exchange(true)) return;
        respond(std::move(result));
        hold.reset();
    }
    // Runs when the last copy of the wrapped responder is dropped; the hold is then released by
    // its own destruction.
    ~Once() {
        if (!answered) respond(Error{name + " ended without an answer"});
    }
};

} // namespace

Responder answer_once(std::string name, Responder respond, std::shared_ptr<void> hold) {
    auto once = std::make_shared<Once>();
    once->name = std::move(name);
    once->respond = std::move(respond);
    once->hold = std::move(hold);
    return [once](Result<nlohmann::json> result) { once->answer(std::move(result)); };
}

} // namespace vantor::shell
