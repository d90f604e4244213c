// The os plug-in: facts about the operating system.
#pragma once

#include "shell/plugin.hpp"

#include <optional>
#include <string>

namespace vantor::shell {

class OsPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "os"; }
    std::vector<Operation> operations() override;
};

// "en_US.UTF-8" → "en-US"; nothing for the C and POSIX locales or an empty value.
std::optional<std::string> bcp47_from_posix_locale(std::string_view locale);
// VERSION_ID of an os-release text ("12"), if it has one.
std::optional<std::string> os_release_version(std::string_view os_release);

} // namespace vantor::shell
