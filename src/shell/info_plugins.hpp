// Two plug-ins that only answer facts: the operating system ("os") and the application ("app").
#pragma once

#include "shell/plugin.hpp"
#include "shell/shell.hpp"

#include <optional>
#include <string>

namespace vantor::shell {

class OsPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "os"; }
    void call(std::string_view operation, const nlohmann::json& args, Responder respond) override;
};

class AppPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "app"; }
    void attach(ShellServices& services) override { identity_ = services.identity(); }
    void call(std::string_view operation, const nlohmann::json& args, Responder respond) override;

  private:
    Identity identity_;
};

// "en_US.UTF-8" → "en-US"; nothing for the C and POSIX locales or an empty value.
std::optional<std::string> bcp47_from_posix_locale(std::string_view locale);
// VERSION_ID of an os-release text ("12"), if it has one.
std::optional<std::string> os_release_version(std::string_view os_release);

} // namespace vantor::shell
