/*
 * Answers the page's questions about the system: fixed facts chosen at compile time, the user's
 * locale from the environment and the system version from os-release or the kernel. Every fact is
 * wrapped by answer_with as an operation that ignores its arguments; only the version, which reads
 * a file, runs on the pool.
 */
#include "shell/plugins/os/os_plugin.hpp"

#include "common/file_io.hpp"

#include <sys/utsname.h>

#include <cstdlib>

namespace vantor::shell {

namespace {

using nlohmann::json;

constexpr const char* platform_name =
#if defined(__APPLE__)
    "macos";
#elif defined(_WIN32)
    "windows";
#else
    "linux";
#endif

constexpr const char* architecture =
#if defined(__x86_64__)
    "x86_64";
#elif defined(__aarch64__)
    "aarch64";
#elif defined(__arm__)
    "arm";
#elif defined(__i386__)
        "x86";
#elif defined(__riscv) && __riscv_xlen == 64
        "riscv64";
#else
        "unknown";
#endif

json user_locale() {
    // The first variable set to a non-empty value wins even if it names no language: LC_ALL=C
    // gives null without looking at LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            auto tag = bcp47_from_posix_locale(value);
            return tag ? json(*tag) : json(nullptr);
        }
    }
    return nullptr;
}

std::string system_version() {
    auto os_release = files::read_if_exists("/etc/os-release");
    // A missing or unreadable file, or one without a usable VERSION_ID, falls back to the kernel
    // release from uname.
    if (os_release && os_release.value())
        if (auto version = os_release_version(*os_release.value())) return *version;
    utsname names{};
    if (::uname(&names) == 0) return names.release;
    return "unknown";
}

} // namespace

std::optional<std::string> bcp47_from_posix_locale(std::string_view locale) {
    // Cuts the codeset and modifier: "sr_RS.UTF-8@latin" → "sr_RS" → "sr-RS"; "C.UTF-8" → "C" →
    // nothing.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return std::nullopt;
    std::string tag(locale);
    for (char& c : tag)
        if (c == '_') c = '-';
    return tag;
}

std::optional<std::string> os_release_version(std::string_view text) {
    constexpr std::string_view key = "VERSION_ID=";
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Only a line starting exactly with the key counts, and the first such line decides: an
        // empty VERSION_ID= gives nothing even if another line follows.
        if (line.substr(0, key.size()) != key) continue;
        std::string_view value = line.substr(key.size());
        // Matching quotes are stripped, so VERSION_ID="12" gives 12; a lone or mismatched quote
        // stays in the value.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (value.empty()) return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

std::vector<Operation> OsPlugin::operations() {
    auto fact = [](auto value) {
        return answer_with([value](const json&) { return Result<json>(json(value())); });
    };
    return {
        {"platform", RunsOn::ui, fact([] { return platform_name; })},
        {"type", RunsOn::ui, fact([] { return platform_name; })},
        {"arch", RunsOn::ui, fact([] { return architecture; })},
        {"family", RunsOn::ui, fact([] { return "unix"; })},
        {"exe_extension", RunsOn::ui, fact([] { return ""; })},
        {"locale", RunsOn::ui, fact(user_locale)},
        // Reads /etc/os-release.
        {"version", RunsOn::pool, fact(system_version)},
    };
}

} // namespace vantor::shell
