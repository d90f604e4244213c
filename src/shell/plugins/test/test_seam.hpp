// Testing builds only: native dialogs cannot be clicked in CI, and no browser exists there. A
// test fills a queue of dialog answers (paths to return, buttons to press) and reads back what
// was shown and what would have been opened outside.
#pragma once

#include "shell/plugins/opener/opener_plugin.hpp"

#include <deque>
#include <functional>
#include <nlohmann/json.hpp>

namespace vantor::shell {

class TestSeam {
  public:
    // Appends answers; dialogs already waiting take them first, in the order they opened.
    void add_answers(const nlohmann::json& answers);
    // Hands the next answer to `take`, now or once the test has queued one.
    void next_answer(std::function<void(nlohmann::json)> take);

    // Returns the record's id, to note the answer it got later.
    std::size_t record_dialog(nlohmann::json record);
    // Sets one member of a dialog's record ("answer", "shown").
    void note(std::size_t id, const std::string& key, nlohmann::json value);
    void record_opened(nlohmann::json entry);

    const nlohmann::json& dialogs() const { return dialogs_; }
    const nlohmann::json& opened() const { return opened_; }
    std::size_t waiting() const { return waiting_.size(); }
    // Forgets queued answers and records; dialogs still waiting keep waiting.
    void reset();

  private:
    std::deque<nlohmann::json> answers_;
    std::deque<std::function<void(nlohmann::json)>> waiting_;
    nlohmann::json dialogs_ = nlohmann::json::array();
    nlohmann::json opened_ = nlohmann::json::array();
    std::size_t next_record_id_ = 1;
};

// Records what the opener was asked to open instead of starting a program.
class RecordingLauncher final : public Launcher {
  public:
    explicit RecordingLauncher(std::shared_ptr<TestSeam> seam) : seam_(std::move(seam)) {}
    void open_url(const std::string& url, LaunchDone done) override;
    void reveal(const std::string& path, LaunchDone done) override;

  private:
    std::shared_ptr<TestSeam> seam_;
};

} // namespace vantor::shell
