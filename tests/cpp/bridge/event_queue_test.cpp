/*
 * Tests EventQueue, which buffers named events, each a name and a JSON payload text, until the
 * page takes them. While the page is not ready, pushes are held and take_batch gives nothing. Once
 * it is ready, take_batch returns a JSON array text of [name, payload] pairs and sets `more` while
 * events remain. push and set_ready(true) return true only when a flush has to be scheduled. The
 * queue is bounded by event count and by bytes; drops are counted, and the running total reaches
 * the page as a leading "events-dropped" event.
 */
#include "shell/event_queue.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <thread>

namespace vantor::shell {
namespace {

using nlohmann::json;

// Drains the queue batch by batch until take_batch clears `more` or returns an empty string, then
// joins every batch's pairs into one array so tests can compare the whole delivery at once.
json take_all(EventQueue& queue, std::size_t max_bytes = 1 << 20) {
    json all = json::array();
    bool more = true;
    while (more) {
        std::string batch = queue.take_batch(max_bytes, more);
        if (batch.empty()) break;
        for (auto& item : json::parse(batch)) all.push_back(item);
    }
    return all;
}

TEST(EventQueue, HoldsEventsUntilThePageIsReady) {
    EventQueue queue;
    EXPECT_FALSE(queue.push("udp", R"({"n":1})"));
    EXPECT_FALSE(queue.push("udp", R"({"n":2})"));
    bool more = false;
    // Not ready: nothing is handed out, and `more` gives no reason to keep asking.
    EXPECT_EQ(queue.take_batch(1 << 20, more), "");
    EXPECT_TRUE(queue.set_ready(true)); // the held events now need one flush
    EXPECT_EQ(take_all(queue), json::parse(R"([["udp",{"n":1}],["udp",{"n":2}]])"));
}

TEST(EventQueue, AsksForOneFlushPerBurst) {
    EventQueue queue;
    queue.set_ready(true);
    EXPECT_TRUE(queue.push("udp", "1"));
    // Only the first push of a burst asks for a flush; later pushes return false until take_batch
    // has drained the queue.
    EXPECT_FALSE(queue.push("udp", "2"));
    EXPECT_FALSE(queue.push("udp", "3"));
    EXPECT_EQ(take_all(queue).size(), 3u);
    EXPECT_TRUE(queue.push("udp", "4")); // a new burst after the flush
}

TEST(EventQueue, SplitsLargeBurstsAndKeepsOrder) {
    EventQueue queue;
    queue.set_ready(true);
    for (int i = 0; i < 1000; ++i) queue.push("udp", std::to_string(i));
    bool more = false;
    // max_bytes is not a hard cap: the test allows a batch up to 20 bytes over the 200 asked for.
    std::string first = queue.take_batch(200, more);
    EXPECT_TRUE(more);
    EXPECT_LE(first.size(), 220u);
    json rest = take_all(queue, 200);
    json all = json::parse(first);
    for (auto& item : rest) all.push_back(item);
    ASSERT_EQ(all.size(), 1000u);
    // Each payload is its own index, so this checks both that all 1000 arrived across the batches
    // and that their order was kept.
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(all[i][1], i);
}

TEST(EventQueue, DropsAndCountsBeyondItsBound) {
    // A count bound of 3: the pushes of 3 and 4 are dropped.
    EventQueue queue(3);
    for (int i = 0; i < 5; ++i) queue.push("udp", std::to_string(i));
    EXPECT_EQ(queue.take_dropped(), 2u);
    // take_dropped hands out its count and resets it, yet the page below is still told 2, so the
    // total told to the page is kept apart from this counter.
    EXPECT_EQ(queue.take_dropped(), 0u);
    queue.set_ready(true);
    EXPECT_EQ(take_all(queue),
              json::parse(R"([["events-dropped",{"count":2}],["udp",0],["udp",1],["udp",2]])"));
}

// A sender on the network with the largest datagrams while the page takes nothing: the queue
// stays within its bytes, and the page hears the running total of drops once it takes events
// again, also when a drop is all there is to tell.
TEST(EventQueue, LargeEventsAreBoundedByBytesAndTheDropTotalReachesThePage) {
    constexpr std::size_t bound = 1 << 20;
    // The first bound is event count, set large here so that only the byte bound of 1 MiB can
    // cause drops.
    EventQueue queue(1 << 20, bound);
    const std::string large = '"' + std::string(64 << 10, 'x') + '"';
    for (int i = 0; i < 200; ++i) {
        queue.push("udp", large);
        // Checked after every push: a 64 KiB event that would not fit is dropped rather than let
        // in.
        ASSERT_LE(queue.queued_bytes(), bound);
    }
    // The queue fills to within one event plus 16 bytes of the bound, so it is not dropping more
    // than it must.
    EXPECT_GT(queue.queued_bytes(), bound - (large.size() + 16));
    std::uint64_t dropped = queue.take_dropped();
    EXPECT_GT(dropped, 150u);

    queue.set_ready(true);
    json all = take_all(queue);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0],
              json::parse(R"(["events-dropped",{"count":)" + std::to_string(dropped) + "}]"));
    // Every one of the 200 pushes was either delivered or counted as dropped; the first delivered
    // element is the drop notice itself.
    EXPECT_EQ(all.size() - 1 + dropped, 200u);
    EXPECT_EQ(queue.queued_bytes(), 0u);

    // The freed room takes events again; a drop on an empty queue is told, with the new total.
    EventQueue tiny(1 << 20, 100);
    tiny.set_ready(true);
    // The large event alone is over tiny's 100-byte bound and is dropped, yet push returns true
    // because the drop still has to be told.
    EXPECT_TRUE(tiny.push("udp", large));
    EXPECT_EQ(take_all(tiny), json::parse(R"([["events-dropped",{"count":1}]])"));
    EXPECT_TRUE(tiny.push("udp", "1"));
    EXPECT_EQ(take_all(tiny), json::parse(R"([["udp",1]])"));
    tiny.push("udp", large);
    // The count is a running total: one earlier drop plus this one gives 2, not 1.
    EXPECT_EQ(take_all(tiny), json::parse(R"([["events-dropped",{"count":2}]])"));

    // A new document is told the total again.
    tiny.set_ready(false);
    EXPECT_TRUE(tiny.set_ready(true));
    EXPECT_EQ(take_all(tiny), json::parse(R"([["events-dropped",{"count":2}]])"));
}

TEST(EventQueue, PageGoingAwayHoldsEventsForTheNextDocument) {
    EventQueue queue;
    queue.set_ready(true);
    queue.push("udp", "1");
    queue.set_ready(false);
    bool more = false;
    EXPECT_EQ(queue.take_batch(1 << 20, more), "");
    EXPECT_TRUE(queue.set_ready(true));
    EXPECT_EQ(take_all(queue).size(), 1u);
}

// Four producers push 20000 events each while the consumer drains in 4096-byte batches. The map
// checks that each producer's indices arrive as 0, 1, 2 and so on with no gap, and the total
// checks that nothing was lost.
TEST(EventQueue, ConcurrentProducersLoseNothingAndKeepEachOrder) {
    EventQueue queue;
    queue.set_ready(true);
    constexpr int per_thread = 20000;
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < per_thread; ++i)
                queue.push("e" + std::to_string(t), std::to_string(i));
        });
    json all = json::array();
    std::size_t expected = 4 * per_thread;
    // Draining while the producers still run is what puts pushes and takes under contention; the
    // final take_all after join collects any rest.
    while (all.size() < expected) {
        for (auto& item : take_all(queue, 4096)) all.push_back(item);
        std::this_thread::yield();
    }
    for (auto& p : producers) p.join();
    for (auto& item : take_all(queue)) all.push_back(item);
    std::map<std::string, int> next;
    for (auto& item : all) EXPECT_EQ(item[1].get<int>(), next[item[0]]++);
    EXPECT_EQ(all.size(), expected);
}

} // namespace
} // namespace vantor::shell
