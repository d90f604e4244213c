// `add_file`: reads a file from disk into `FILES`.
#pragma once

#include "common/result.hpp"
#include "common/runtime.hpp"
#include "http/file_table.hpp"

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace vantor::http {

// Reads the whole file at a path the page named, or refuses: the file server must serve only
// what the page itself may read. Called on the blocking pool.
using PageFileReader = std::function<Result<Bytes>(const std::string& path)>;

// What was registered: the byte count and the SHA-256 of the bytes (lower-case hex), so that the
// user can check that the image is the one meant before any device is told to fetch it.
struct AddedFile {
    std::uint64_t size = 0;
    std::string sha256;
};
void to_json(nlohmann::json& out, const AddedFile& added);

// Reads the whole file at `path` through `read` on `blocking` and registers it as `filename` in
// `table`. Error: "Error reading file", whatever the reason (the table is then unchanged).
asio::awaitable<Result<AddedFile>> add_file(asio::thread_pool& blocking, FileTable& table,
                                            PageFileReader read, std::string filename,
                                            std::string path);

inline asio::awaitable<Result<AddedFile>> add_file(asio::thread_pool& blocking, PageFileReader read,
                                                   std::string filename, std::string path) {
    return add_file(blocking, process_files(), std::move(read), std::move(filename),
                    std::move(path));
}

} // namespace vantor::http
