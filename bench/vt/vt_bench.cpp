// save_vt and open_vt of a 49 MB project (five 7 MB pictures as base64 data URLs and 2,000
// locators), taken through the command dispatcher as the page's calls are, against the raw
// library calls in the same run:
//   save: zstd level 3 on one thread, ChaCha20-Poly1305, write, fsync, rename;
//   open: read, decrypt, decompress.
// Rounds alternate between the two so that both see the same machine load. Prints the median of
// each and the ratios host / raw beside their goals, with the machine's load; asserts nothing.
#include "app/dispatcher.hpp"
#include "common/file_io.hpp"
#include "vt/passphrase.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace vantor;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr std::size_t picture_bytes = 7 << 20; // 7 MiB: 9.3 MiB of base64 each
constexpr int picture_count = 5;
constexpr int locator_count = 2000;

// sodium_base64_encoded_len counts a terminating NUL, so the string is one byte longer than the
// text until that NUL is dropped. For example, 3 bytes give a length of 5 and the text "AAAA".
std::string base64(const std::vector<unsigned char>& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.pop_back(); // the terminating NUL
    return out;
}

// Pictures are already compressed (random bytes stand in for them); locators are the document's
// repetitive part.
std::string make_document() {
    // A fixed seed makes the document identical in every run. Each 64-bit draw is cut to its low
    // byte.
    std::mt19937_64 random(7);
    json floor = {{"id", "0123456789abcdef01234567"}, {"name", "Ground floor"}};
    floor["pictures"] = json::array();
    for (int i = 0; i < picture_count; ++i) {
        std::vector<unsigned char> bytes(picture_bytes);
        for (auto& b : bytes) b = static_cast<unsigned char>(random());
        floor["pictures"].push_back({{"id", "picture-" + std::to_string(i)},
                                     {"src", "data:image/jpeg;base64," + base64(bytes)},
                                     {"x", i * 10.5},
                                     {"y", 0}});
    }
    floor["locators"] = json::array();
    for (int i = 0; i < locator_count; ++i)
        floor["locators"].push_back({{"id", std::to_string(100000 + i) + "0123456789abcdef0"},
                                     {"name", "Locator " + std::to_string(i)},
                                     {"x", (i % 50) * 1.25},
                                     {"y", (i / 50) * 2.5},
                                     {"height", 3.2},
                                     {"rotate", {{"yaw", i % 360}, {"pitch", 0}, {"roll", 0}}},
                                     {"model", "KR140-XL-S"}});
    // Compact JSON text. Both paths save exactly this string, and the host's open must give it
    // back byte for byte.
    return json{{"floors", json::array({floor})}, {"name", "Bench site"}}.dump();
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

// Reads the pass-phrase setting from the configuration directory that main redirects into the
// bench directory, then derives the key. Both steps must succeed.
vt::Key bench_key() {
    auto key = vt::key_from_passphrase(vt::read_passphrase_setting(config_directory()).value());
    return key.value();
}

// ---- the raw library calls --------------------------------------------------------------

void raw_save(const std::string& path, const std::string& text, const vt::Key& key) {
    // Layout: the compressed text, then a 16-byte tag, then a 12-byte nonce. Compressing into
    // out.size() - 28 keeps room for that 28-byte trailer.
    std::vector<unsigned char> out(ZSTD_compressBound(text.size()) + 28);
    std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> cctx(ZSTD_createCCtx(), ZSTD_freeCCtx);
    ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_compressionLevel, 3);
    // The frame header leaves out the content size, which is why raw_open is given text_size by
    // its caller.
    ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_contentSizeFlag, 0);
    std::size_t n =
        ZSTD_compress2(cctx.get(), out.data(), out.size() - 28, text.data(), text.size());
    check(!ZSTD_isError(n), "raw compress");
    unsigned char* tag = out.data() + n;
    unsigned char* nonce = tag + 16;
    randombytes_buf(nonce, 12);
    // Encrypts the compressed bytes in place with a detached tag and no associated data.
    crypto_aead_chacha20poly1305_ietf_encrypt_detached(out.data(), tag, nullptr, out.data(), n,
                                                       nullptr, 0, nullptr, nonce, key.data());
    // Written to a temporary name, synced, then renamed, so `path` only ever holds a complete
    // file.
    const std::string temp = path + ".raw-tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    check(fd >= 0, "raw open for writing");
    std::size_t total = n + 28, done = 0;
    while (done < total) {
        ssize_t w = ::write(fd, out.data() + done, total - done);
        // A write that returns zero or fails stops the bench by throwing.
        check(w > 0, "raw write");
        done += static_cast<std::size_t>(w);
    }
    check(::fsync(fd) == 0, "raw fsync");
    ::close(fd);
    check(::rename(temp.c_str(), path.c_str()) == 0, "raw rename");
}

// Returns the decompressed size. The caller compares it with the document's size.
std::size_t raw_open(const std::string& path, const vt::Key& key, std::size_t text_size) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    check(fd >= 0, "raw open");
    // The size comes from seeking to the end. pread takes explicit offsets, so the file position
    // left by the seek does not matter.
    const auto size = static_cast<std::size_t>(::lseek(fd, 0, SEEK_END));
    std::unique_ptr<unsigned char[]> file(new unsigned char[size]);
    std::size_t done = 0;
    while (done < size) {
        ssize_t r = ::pread(fd, file.get() + done, size - done, static_cast<off_t>(done));
        check(r > 0, "raw read");
        done += static_cast<std::size_t>(r);
    }
    ::close(fd);
    // n is the ciphertext length. The tag sits at n and the nonce at n + 16, as raw_save wrote
    // them.
    const std::size_t n = size - 28;
    check(crypto_aead_chacha20poly1305_ietf_decrypt_detached(file.get(), nullptr, file.get(), n,
                                                             file.get() + n, nullptr, 0,
                                                             file.get() + n + 16, key.data()) == 0,
          "raw decrypt");
    // The raw figure knows the text's size; the host has to find it out.
    std::unique_ptr<char[]> text(new char[text_size]);
    std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> dctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
    ZSTD_inBuffer input{file.get(), n, 0};
    ZSTD_outBuffer output{text.get(), text_size, 0};
    // A single call must finish the frame: rc 0 means fully decoded and flushed, and output.pos
    // must fill the buffer sized to the text.
    std::size_t rc = ZSTD_decompressStream(dctx.get(), &output, &input);
    check(rc == 0 && output.pos == text_size, "raw decompress");
    return output.pos;
}

// ---- the host, through the dispatcher ----------------------------------------------------

Result<json> call(app::Dispatcher& dispatcher, std::string_view name, json args) {
    // Blocks the calling thread until the responder runs. Task commands answer from the runtime's
    // command threads, inline ones before dispatch returns. The promise is captured by reference
    // and outlives the wait on future.get().
    std::promise<Result<json>> answer;
    auto future = answer.get_future();
    dispatcher.dispatch(name, std::move(args),
                        [&answer](Result<json> a) { answer.set_value(std::move(a)); });
    return future.get();
}

// Takes the upper middle value when the count is even: four values give index 2.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    std::filesystem::path dir;
    bool own_dir = false;
    // Options are read in name/value pairs. Unknown names are skipped and a trailing unpaired
    // argument is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) dir = argv[i + 1];
    }
    if (dir.empty()) {
        // mkdtemp replaces the XXXXXX in place, so pattern becomes the created directory's path.
        std::string pattern = (std::filesystem::temp_directory_path() / "vantor-bench-vt-XXXXXX");
        check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
        dir = pattern;
        own_dir = true;
    }
    // The built-in pass phrase: no settings of the machine's user.
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    check(sodium_init() >= 0, "sodium_init");
    // Runs after XDG_CONFIG_HOME is set, so the setting is looked up under the bench directory.
    const vt::Key key = bench_key();

    const std::string document = make_document();
    // Printed beside the results to judge them. If getloadavg fails, the zeros stay.
    double load[3] = {};
    (void)::getloadavg(load, 3);
    std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf(
        "document: %.1f MB (%d pictures of %.0f MiB as data URLs, %d locators), %d rounds\n",
        document.size() / 1e6, picture_count, picture_bytes / 1048576.0, locator_count, rounds);

    Runtime runtime;
    // The page-file reader is not reached by save_vt or open_vt; it only answers an error.
    app::Dispatcher dispatcher(
        runtime,
        [](const std::string&) -> Result<std::vector<std::uint8_t>> { return Error{"not used"}; });
    const std::string raw_file = (dir / "raw.vt").string(), host_file = (dir / "host.vt").string();

    std::vector<double> raw_saves, host_saves, raw_opens, host_opens;
    std::size_t file_size = 0;
    // Each round times raw save, host save, raw open and host open in turn. Each open reads the
    // file its own save just wrote.
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        raw_save(raw_file, document, key);
        raw_saves.push_back(ms_since(start));

        // The page's call hands the document over as the argument object's member.
        json args = {{"path", host_file}, {"data", document}};
        start = Clock::now();
        // The copy of the document into args happens before start, so only the dispatch and save
        // are timed.
        auto saved = call(dispatcher, "save_vt", std::move(args));
        host_saves.push_back(ms_since(start));
        check(saved.ok(), "host save");

        start = Clock::now();
        check(raw_open(raw_file, key, document.size()) == document.size(), "raw open");
        raw_opens.push_back(ms_since(start));

        start = Clock::now();
        auto opened = call(dispatcher, "open_vt", {{"path", host_file}});
        host_opens.push_back(ms_since(start));
        // The answer must be a JSON string equal to the document; get_ref throws if it is any
        // other type.
        check(opened.ok() && opened.value().get_ref<const std::string&>() == document, "host open");
        file_size = std::filesystem::file_size(host_file);
    }
    // Stops the runtime's threads once all calls have answered, before the results are printed.
    runtime.stop();

    const double raw_save_ms = median(raw_saves), host_save_ms = median(host_saves);
    const double raw_open_ms = median(raw_opens), host_open_ms = median(host_opens);
    std::printf("project file: %.1f MB (host), %.1f MB (raw)\n", file_size / 1e6,
                std::filesystem::file_size(raw_file) / 1e6);
    // Example: host 600 ms against raw 500 ms gives a ratio of 1.20, which is "short" of the save
    // bound 1.0 and "holds" for the open bound 1.2.
    auto goal = [](const char* what, double host, double raw, double bound) {
        const double ratio = host / raw;
        std::printf("goal %s: host %.0f ms, raw %.0f ms, ratio %.2f (goal <= %.1f): %s\n", what,
                    host, raw, ratio, bound, ratio <= bound ? "holds" : "short");
    };
    goal("save (raw: single-threaded zstd)", host_save_ms, raw_save_ms, 1.0);
    goal("open", host_open_ms, raw_open_ms, 1.2);
    std::filesystem::remove(raw_file);
    std::filesystem::remove(host_file);
    // Only a directory this run created is removed. With --dir, just the two project files are
    // deleted.
    if (own_dir) std::filesystem::remove_all(dir);
    return 0;
}
