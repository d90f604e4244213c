// The window and web view behind the shell's services, for the plug-ins that need GTK. Only GTK
// code includes this header.
#pragma once

#include "shell/plugin.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace vantor::shell {

class GtkServices : public ShellServices {
  public:
    virtual GtkWindow* window() const = 0;
    virtual WebKitWebView* web_view() const = 0;
    // The window now shows the project in `path` ("" for none): a later start with that file
    // brings this window forward.
    virtual void show_project(const std::string& path) = 0;
};

// The GTK side of `services`; nothing for services without a window (tests).
inline GtkServices* gtk_services(ShellServices& services) {
    return dynamic_cast<GtkServices*>(&services);
}

} // namespace vantor::shell
