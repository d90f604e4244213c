/*
 * Serializes each event once into `["event",payload]` text under the mutex, and tracks one pending
 * flush so producers on any thread schedule at most one at a time. take_batch clears the pending
 * mark once the queue is empty, or leaves it set with `more` so the caller reschedules. Drops are
 * counted in three ways: since take_dropped, in total, and the total the page was last told.
 */
#include "shell/event_queue.hpp"

#include <nlohmann/json.hpp>

namespace vantor::shell {

bool EventQueue::push(std::string_view event, std::string payload_json) {
    std::string item;
    item.reserve(event.size() + payload_json.size() + 8);
    item += '[';
    item += nlohmann::json(std::string(event)).dump();
    item += ',';
    item += payload_json;
    item += ']';
    std::lock_guard lock(mutex_);
    // The items before head_ are already taken, so size minus head_ is the number still held.
    if (items_.size() - head_ >= capacity_ || bytes_ + item.size() > capacity_bytes_) {
        ++dropped_;
        ++dropped_total_;
        // The page hears of the drop with the next flush, even when nothing else is queued.
        if (!ready_ || flush_pending_) return false;
        // A drop still asks for a flush, so the page is told of it even when nothing else waits.
        flush_pending_ = true;
        return true;
    }
    bytes_ += item.size();
    items_.push_back(std::move(item));
    if (!ready_ || flush_pending_) return false;
    flush_pending_ = true;
    return true;
}

bool EventQueue::set_ready(bool ready) {
    std::lock_guard lock(mutex_);
    ready_ = ready;
    if (!ready) {
        flush_pending_ = false;
        // A new document has heard of no drops yet.
        dropped_told_ = 0;
        return false;
    }
    // A flush is wanted only when items wait or a drop total is untold.
    if (flush_pending_ || (items_.size() == head_ && dropped_told_ == dropped_total_)) return false;
    flush_pending_ = true;
    return true;
}

std::string EventQueue::take_batch(std::size_t max_bytes, bool& more) {
    std::lock_guard lock(mutex_);
    std::string batch;
    more = false;
    if (!ready_) {
        flush_pending_ = false;
        return batch;
    }
    batch += '[';
    bool first = true;
    if (dropped_told_ != dropped_total_) {
        batch += "[\"";
        batch += dropped_event;
        batch += "\",{\"count\":" + std::to_string(dropped_total_) + "}]";
        dropped_told_ = dropped_total_;
        first = false;
    }
    while (head_ < items_.size()) {
        auto& item = items_[head_];
        // The first entry is always taken, so one event longer than max_bytes still goes out alone
        // instead of blocking the queue.
        if (!first && batch.size() + item.size() > max_bytes) break;
        if (!first) batch += ',';
        batch += item;
        bytes_ -= item.size();
        // Swapping with an empty string releases the item's memory now, not at the next clear.
        std::string().swap(item);
        ++head_;
        first = false;
    }
    batch += ']';
    if (head_ == items_.size()) {
        items_.clear();
        head_ = 0;
        flush_pending_ = false;
    } else {
        more = true; // flush stays pending: the caller schedules the next one
        // Compaction runs only when more than 4096 slots and over half the vector are spent: with
        // 10000 items and head 6000 the first 6000 are erased.
        if (head_ > 4096 && head_ * 2 > items_.size()) {
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
    }
    // Nothing was added, neither a drop notice nor an item, so the caller receives an empty
    // string, never "[]".
    if (first) return {};
    return batch;
}

std::uint64_t EventQueue::take_dropped() {
    std::lock_guard lock(mutex_);
    auto n = dropped_;
    dropped_ = 0;
    return n;
}

std::size_t EventQueue::queued_bytes() {
    std::lock_guard lock(mutex_);
    return bytes_;
}

} // namespace vantor::shell
