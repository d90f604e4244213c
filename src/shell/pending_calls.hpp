// The page's calls between their arrival and their answer: each is answered exactly once, and the
// shell can wait, as the application ends, for the commands still at work (a save) to finish.
#pragma once

#include "common/responder.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace vantor::shell {

class PendingCalls : public std::enable_shared_from_this<PendingCalls> {
  public:
    // Counts as pending for as long as the returned hold lives.
    std::shared_ptr<void> hold();

    // Waits until nothing is held, or `limit` has passed: true when nothing is held.
    bool wait_idle(std::chrono::milliseconds limit);

  private:
    void release();

    std::mutex mutex_;
    std::condition_variable idle_;
    std::size_t held_ = 0;
};

// Wraps `respond` so that it answers exactly once: later answers are dropped, and a call whose
// every copy of the responder goes away unanswered is answered with an error naming `name`.
// `hold`, when given, is released with the answer.
Responder answer_once(std::string name, Responder respond, std::shared_ptr<void> hold = nullptr);

} // namespace vantor::shell
