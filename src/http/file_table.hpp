// `FILES`: the registered firmware images, by the name they are served under. Entries are only
// added or replaced, never removed. A reader gets a shared hold on the bytes, so a download in
// progress keeps its image even when `add_file` replaces it, and no request copies file bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vantor::http {

using Bytes = std::vector<std::uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;

class FileTable {
  public:
    void put(std::string name, SharedBytes bytes);
    // The bytes registered under `name`, or null.
    SharedBytes find(const std::string& name) const;

  private:
    mutable std::shared_mutex lock_;
    std::unordered_map<std::string, SharedBytes> files_;
};

// The process's table, served by the file server.
FileTable& process_files();

} // namespace vantor::http
