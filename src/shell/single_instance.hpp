// One editor per project file: the instance that shows a file listens on a per-user Unix socket
// named after the file's real path, and a later start with the same file brings that window to
// the front instead of opening a second editor of it. A plain socket in the user's runtime folder
// works without a session bus and inside any network namespace.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vantor::shell {

// The socket of the instance showing `project_path`; "" when the user has no folder for it.
std::string instance_socket(const std::string& project_path);

// Asks the instance listening on `socket` to bring its window to the front; true when it answered.
bool bring_instance_forward(const std::string& socket);

// Listens on a socket while it lives; removes it at the end.
class InstanceListener {
  public:
    // Calls `present` on the main loop for every later start that asks on `socket`. A socket
    // left behind by an instance that ended without removing it is replaced; one that another
    // instance still listens on is left to it.
    InstanceListener(const std::string& socket, std::function<void()> present);
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

  private:
    struct Native;
    std::unique_ptr<Native> native_;
};

} // namespace vantor::shell
