// The page's calls are answered exactly once, the shell can wait for the ones still at work, and a
// close asked by the window manager cannot be kept waiting by a page that does not answer.
#include "shell/close_requests.hpp"
#include "shell/pending_calls.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vantor::shell {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

struct Answers {
    std::vector<std::string> seen; // "ok <json>" or "error <text>"
    Responder responder() {
        return [this](Result<json> answer) {
            seen.push_back(answer ? "ok " + answer.value().dump() : "error " + answer.error());
        };
    }
};

TEST(AnswerOnce, LaterAnswersAreDroppedAndAnUnansweredCallIsAnsweredWithAnError) {
    Answers answers;
    {
        Responder respond = answer_once("save_vt", answers.responder());
        Responder copy = respond;
        respond(json(nullptr));
        copy(Error{"second"});
        respond(json(1));
    }
    EXPECT_EQ(answers.seen, (std::vector<std::string>{"ok null"}));

    answers.seen.clear();
    {
        Responder dropped = answer_once("plugin:fs|read_file", answers.responder());
        Responder copy = dropped; // every copy has to go before the call counts as unanswered
    }
    EXPECT_EQ(answers.seen,
              (std::vector<std::string>{"error plugin:fs|read_file ended without an answer"}));
}

TEST(PendingCallsTest, WaitsForHeldCallsUntilAnsweredOrTheLimit) {
    auto pending = std::make_shared<PendingCalls>();
    EXPECT_TRUE(pending->wait_idle(0ms));

    Answers answers;
    Responder respond = answer_once("save_vt", answers.responder(), pending->hold());
    auto body_read = pending->hold(); // a call whose body is still being read
    EXPECT_FALSE(pending->wait_idle(50ms));

    body_read.reset();
    std::thread worker([respond] {
        std::this_thread::sleep_for(100ms);
        respond(json(nullptr));
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(pending->wait_idle(10s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    worker.join();
    EXPECT_EQ(answers.seen, (std::vector<std::string>{"ok null"}));

    // A hold may outlive the counter's owner.
    auto late = pending->hold();
    pending.reset();
    late.reset();
}

TEST(CloseRequestsTest, APageThatCannotAnswerNeverKeepsTheWindowOpen) {
    CloseRequests requests;
    EXPECT_TRUE(requests.request(false, true).close_now); // the web process has ended
    EXPECT_TRUE(requests.request(true, false).close_now); // never ready, or loading anew

    auto first = requests.request(true, true);
    ASSERT_FALSE(first.close_now);
    requests.acknowledge(first.id);
    EXPECT_FALSE(requests.overdue(first.id)); // acknowledged in time: the page decides

    // Acknowledged, then hung: the next request has a deadline of its own.
    auto second = requests.request(true, true);
    ASSERT_FALSE(second.close_now);
    EXPECT_NE(second.id, first.id);
    requests.acknowledge(first.id); // a late repeat of the old acknowledgement covers nothing
    EXPECT_TRUE(requests.overdue(second.id));
    EXPECT_FALSE(requests.overdue(second.id)); // judged once

    // Each request is acknowledged on its own.
    auto third = requests.request(true, true), fourth = requests.request(true, true);
    requests.acknowledge(fourth.id);
    EXPECT_TRUE(requests.overdue(third.id));
    EXPECT_FALSE(requests.overdue(fourth.id));
}

} // namespace
} // namespace vantor::shell
