#include "vt/passphrase.hpp"

#include "common/settings.hpp"
#include "common/user_dirs.hpp"
#include "vt/container.hpp"

#include <algorithm>

namespace vantor::vt {

namespace {

constexpr std::string_view passphrase_member = "projectPassphrase";

} // namespace

// A settings file that exists but cannot be used is an error, not a reason to fall back to the
// default phrase: saving under a key other than the configured one would write projects that the
// installation, once its settings are mended, could no longer open.
Result<std::string>
read_passphrase_setting(const std::optional<std::filesystem::path>& config_dir) {
    auto settings = settings::read_settings(config_dir);
    if (!settings) return Error{settings.error()};
    if (!settings.value()) return std::string(default_passphrase);
    const auto& object = *settings.value();
    auto member = object.find(passphrase_member);
    if (member == object.end()) return std::string(default_passphrase);
    if (!member->is_string())
        return Error{"Settings member " + std::string(passphrase_member) + " in " +
                     (*config_dir / settings_file).string() + " is not a string"};
    return member->get<std::string>();
}

Result<Key> key_from_passphrase(std::string_view phrase) {
    Key key{};
    if (phrase.size() > key.size()) return Error{"Project pass phrase is longer than 32 bytes"};
    std::copy(phrase.begin(), phrase.end(), key.begin());
    return key;
}

const Result<Key>& project_key() {
    static const Result<Key> key = [] {
        auto phrase = read_passphrase_setting(config_directory());
        if (!phrase) return Result<Key>(Error{phrase.error()});
        return key_from_passphrase(phrase.value());
    }();
    return key;
}

std::optional<std::string> check_passphrase_setting() {
    // Reads the setting afresh rather than filling `KEY`, which is filled by the first save or
    // open.
    auto phrase = read_passphrase_setting(config_directory());
    if (!phrase) return phrase.error();
    auto key = key_from_passphrase(phrase.value());
    if (!key) return key.error();
    return std::nullopt;
}

} // namespace vantor::vt
