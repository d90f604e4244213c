// `add_file`: reads a file from disk into `FILES`.
#pragma once

#include "common/result.hpp"
#include "common/runtime.hpp"
#include "http/file_table.hpp"

#include <string>

namespace vantor::http {

// Reads the whole file at `path` on `blocking` and registers it as `filename` in `table`.
// Error: "Error reading file" (the table is then unchanged).
asio::awaitable<Result<Unit>> add_file(asio::thread_pool& blocking, FileTable& table,
                                       std::string filename, std::string path);

inline asio::awaitable<Result<Unit>> add_file(asio::thread_pool& blocking, std::string filename,
                                              std::string path) {
    return add_file(blocking, process_files(), std::move(filename), std::move(path));
}

} // namespace vantor::http
