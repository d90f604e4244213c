// The clipboard plug-in: the page may put text on the system clipboard, never read it.
#include "shell/plugins/clipboard/clipboard_plugin.hpp"

#include "shell/plugin_args.hpp"

#include <gtk/gtk.h>

namespace vantor::shell {

namespace {

class ClipboardPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "clipboard"; }

    std::vector<Operation> operations() override {
        return {{"write_text", RunsOn::ui, answer_with(write_text)}};
    }

  private:
    static Result<nlohmann::json> write_text(const nlohmann::json& args) {
        auto text = string_arg(args, "text");
        if (!text) return Error{text.error()};
        GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        gtk_clipboard_set_text(clipboard, text.value().data(),
                               static_cast<gint>(text.value().size()));
        // Lets a clipboard manager keep the text after the application ends.
        gtk_clipboard_set_can_store(clipboard, nullptr, 0);
        return nlohmann::json(nullptr);
    }
};

} // namespace

std::unique_ptr<Plugin> make_clipboard_plugin() { return std::make_unique<ClipboardPlugin>(); }

} // namespace vantor::shell
