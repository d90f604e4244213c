// `FILES`: the registered firmware images, by the name they are served under. Entries are only
// added or replaced, never removed. A reader gets a shared hold on the bytes, so a download in
// progress keeps its image even when `add_file` replaces it, and no request copies file bytes.
#pragma once

#include "common/result.hpp"
#include "common/runtime.hpp"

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

// Reads the whole file at `path` on `blocking` and registers it as `filename` in `table`.
// Error: "Error reading file" (the table is then unchanged).
asio::awaitable<Result<Unit>> add_file(asio::thread_pool& blocking, FileTable& table,
                                       std::string filename, std::string path);

inline asio::awaitable<Result<Unit>> add_file(asio::thread_pool& blocking, std::string filename,
                                              std::string path) {
    return add_file(blocking, process_files(), std::move(filename), std::move(path));
}

} // namespace vantor::http
