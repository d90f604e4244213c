// The app plug-in: the application's name, version and identifier.
#pragma once

#include "shell/plugin.hpp"
#include "shell/shell.hpp"

namespace vantor::shell {

class AppPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "app"; }
    void attach(ShellServices& services) override { identity_ = services.identity(); }
    std::vector<Operation> operations() override;

  private:
    Identity identity_;
};

} // namespace vantor::shell
