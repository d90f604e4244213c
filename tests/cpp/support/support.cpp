/*
 * Implements the shared test helpers: temporary folders, raw file reading and writing,
 * deterministic generated data (including a zstd frame of run-length blocks), and running programs
 * or closures in child processes. The child helpers share prepare, spawn, read_all and wait_child.
 * prepare builds the argument and environment arrays before fork, and the child redirects its
 * output and execs. The parent then reads the pipe to end of file before reaping, so a child
 * blocked on a full pipe cannot stall the wait.
 */
#include "support/support.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <random>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vantor::test {

namespace fs = std::filesystem;

// mkdtemp creates the folder with owner-only access. The permissions are then widened to 0755 so
// that other users can read it.
TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vantor-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
}

// owner_all is added back first so that a test which removed permissions from the root does not
// stop remove_all. Errors are ignored because a destructor must not throw.
TempDir::~TempDir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

// call_once plus a function-local static TempDir means the folder lives until the process exits,
// and setenv runs only once even if several threads call this.
void use_private_config_home() {
    static std::once_flag once;
    std::call_once(once, [] {
        static TempDir config_home;
        ::setenv("XDG_CONFIG_HOME", config_home.path().c_str(), 1);
    });
}

// Binary mode returns the bytes unchanged, with no newline translation; write_text likewise
// truncates and writes raw bytes.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// std::nullopt writes nothing, so the folder keeps having no settings.json.
void write_settings(const TempDir& config, const std::optional<std::string>& content) {
    if (content) write_text(config / "settings.json", *content);
}

std::vector<std::string> list_names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The alphabet has exactly 64 symbols, and 64 divides 2^32, so random() % 64 picks each symbol
// equally. Each byte therefore carries 6 random bits.
std::string noisy_text(std::size_t size, unsigned seed) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::mt19937 random(seed);
    std::string text(size, ' ');
    for (auto& c : text) c = alphabet[random() % 64];
    return text;
}

// Worked example for size 307200 (300 KiB): blocks of 131072, 131072 and 45056 bytes. The last
// block's header is 1 | 2 | 45056<<3 = 360451, stored as three little-endian bytes followed by the
// repeated byte. n<<3 is at most 1048576, so it always fits in the 24-bit header. With size 0 the
// do-while still emits one empty last block.
std::vector<std::uint8_t> run_length_frame(std::uint64_t size, char byte) {
    constexpr std::uint64_t block = 128 * 1024;
    // Magic number; a descriptor without content size or checksum; a 128 KiB window.
    std::vector<std::uint8_t> frame{0x28, 0xB5, 0x2F, 0xFD, 0x00, 0x38};
    do {
        const std::uint64_t n = std::min(size, block);
        size -= n;
        // Block header, little-endian: last-block bit, type 1 (run length), then the run's length.
        const std::uint32_t header =
            (size == 0 ? 1u : 0u) | (1u << 1) | static_cast<std::uint32_t>(n << 3);
        frame.insert(frame.end(),
                     {static_cast<std::uint8_t>(header), static_cast<std::uint8_t>(header >> 8),
                      static_cast<std::uint8_t>(header >> 16), static_cast<std::uint8_t>(byte)});
    } while (size > 0);
    return frame;
}

namespace {

struct Exec {
    std::vector<std::string> storage;
    std::vector<char*> argv, envp;
};

// Everything exec needs, prepared before fork: the child may only make async-signal-safe calls.
Exec prepare(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env) {
    Exec e;
    e.storage = argv;
    std::size_t env_start = e.storage.size();
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        // The name keeps its '=', so an override "FOO=x" replaces FOO but not FOOBAR.
        auto name = text.substr(0, text.find('=') + 1);
        bool overridden = std::any_of(extra_env.begin(), extra_env.end(),
                                      [&](const std::string& x) { return x.starts_with(name); });
        if (!overridden) e.storage.emplace_back(text);
    }
    e.storage.insert(e.storage.end(), extra_env.begin(), extra_env.end());
    // Pointers are taken only after storage stops growing, so no reallocation can invalidate them.
    // The first env_start entries form argv and the rest form envp.
    for (std::size_t i = 0; i < e.storage.size(); ++i)
        (i < env_start ? e.argv : e.envp).push_back(e.storage[i].data());
    e.argv.push_back(nullptr);
    e.envp.push_back(nullptr);
    return e;
}

// The pipe ends carry O_CLOEXEC, but the dup2 copies on stdout and stderr do not, so only those
// survive execve. Exit code 127 reports a failed exec.
pid_t spawn(const Exec& e, int output_fd) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(output_fd, STDOUT_FILENO);
        ::dup2(output_fd, STDERR_FILENO);
        ::execve(e.argv[0], e.argv.data(), e.envp.data());
        ::_exit(127);
    }
    return pid;
}

// Retries on EINTR and stops at end of file or any other read error.
std::string read_all(int fd) {
    std::string out;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

} // namespace

// Retries waitpid on EINTR. A death by signal is reported as the negated signal number, for
// example -9 for SIGKILL.
int wait_child(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WEXITSTATUS(status);
}

ProgramExit run_program(const std::vector<std::string>& argv,
                        const std::vector<std::string>& extra_env) {
    auto e = prepare(argv, extra_env);
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = spawn(e, pipe_fds[1]);
    ::close(pipe_fds[1]);
    ProgramExit result;
    result.output = read_all(pipe_fds[0]);
    ::close(pipe_fds[0]);
    result.code = wait_child(pid);
    return result;
}

pid_t start_program(const std::vector<std::string>& argv,
                    const std::vector<std::string>& extra_env) {
    auto e = prepare(argv, extra_env);
    // The child's output goes to /dev/null, and the caller must reap the returned pid with
    // wait_child.
    int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t pid = spawn(e, null_fd);
    ::close(null_fd);
    return pid;
}

// The child turns an exception into text and loops over partial writes. It then leaves with
// _exit(0), which skips the destructors and atexit handlers copied from the parent.
std::string in_child(const std::function<std::string()>& body) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_fds[0]);
        std::string answer;
        try {
            answer = body();
        } catch (const std::exception& e) {
            answer = std::string("exception: ") + e.what();
        }
        const char* p = answer.data();
        std::size_t left = answer.size();
        while (left > 0) {
            ssize_t n = ::write(pipe_fds[1], p, left);
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string answer = read_all(pipe_fds[0]);
    ::close(pipe_fds[0]);
    int code = wait_child(pid);
    // A non-zero code is appended to the answer, for example " [child ended with -11]" after a
    // segmentation fault.
    if (code != 0) answer += " [child ended with " + std::to_string(code) + "]";
    return answer;
}

} // namespace vantor::test
