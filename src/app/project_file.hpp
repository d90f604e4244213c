// The project file the page last opened or saved through the host: the one file the page may
// read back whole (to upload it as stored), wherever it lies. Safe to use from any thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace vantor::app {

class ProjectFileRecord {
  public:
    void set(std::string path) {
        std::lock_guard lock(mutex_);
        path_ = std::move(path);
    }
    std::optional<std::string> get() const {
        std::lock_guard lock(mutex_);
        return path_;
    }

  private:
    mutable std::mutex mutex_;
    std::optional<std::string> path_;
};

} // namespace vantor::app
