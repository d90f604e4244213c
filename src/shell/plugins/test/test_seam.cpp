/*
 * Pairs the answers a test queues with the dialogs waiting for one, first in first out on both
 * sides. It also records each dialog and each launched target as JSON for the test to read back.
 * An answer queued early is consumed at next_answer; a dialog that asks first waits until
 * add_answers supplies one.
 */
#include "shell/plugins/test/test_seam.hpp"

namespace vantor::shell {

void TestSeam::add_answers(const nlohmann::json& answers) {
    for (const auto& answer : answers) answers_.push_back(answer);
    while (!answers_.empty() && !waiting_.empty()) {
        auto take = std::move(waiting_.front());
        waiting_.pop_front();
        auto answer = std::move(answers_.front());
        answers_.pop_front();
        // Both queues are popped before calling take, so a take that asks again sees them
        // consistent.
        take(std::move(answer));
    }
}

void TestSeam::next_answer(std::function<void(nlohmann::json)> take) {
    if (answers_.empty()) {
        waiting_.push_back(std::move(take));
        return;
    }
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    take(std::move(answer));
}

std::size_t TestSeam::record_dialog(nlohmann::json record) {
    // Ids keep rising across reset and are never reused.
    std::size_t id = next_record_id_++;
    record["id"] = id;
    dialogs_.push_back(std::move(record));
    return id;
}

void TestSeam::note(std::size_t id, const std::string& key, nlohmann::json value) {
    // A note for an id that is no longer recorded, for example after reset, changes nothing.
    for (auto& record : dialogs_)
        if (record["id"] == id) record[key] = std::move(value);
}

void TestSeam::record_opened(nlohmann::json entry) { opened_.push_back(std::move(entry)); }

void TestSeam::reset() {
    // Waiting takers survive reset and get the next answers added.
    answers_.clear();
    dialogs_ = nlohmann::json::array();
    opened_ = nlohmann::json::array();
}

void RecordingLauncher::open_url(const std::string& url, LaunchDone done) {
    seam_->record_opened({{"kind", "url"}, {"target", url}});
    // Nothing is launched; done reports success at once.
    done(Unit{});
}

void RecordingLauncher::reveal(const std::string& path, LaunchDone done) {
    seam_->record_opened({{"kind", "reveal"}, {"target", path}});
    done(Unit{});
}

} // namespace vantor::shell
