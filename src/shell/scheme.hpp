// The application's own URI scheme, "app://localhost/": the embedded page and the bulk endpoint.
#pragma once

#include "common/responder.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

namespace vantor::shell {

inline constexpr const char* scheme_name = "app";
inline constexpr const char* origin_prefix = "app://localhost/";

class SchemeHandler {
  public:
    // Runs one of the program's commands for the bulk endpoint; false when there is no such
    // command. Called off the UI thread.
    using RunCommand = std::function<bool(std::string_view name, nlohmann::json args, Responder)>;
    // Hands work to a thread off the UI thread.
    using Offload = std::function<void(std::function<void()>)>;

    SchemeHandler(RunCommand run_command, Offload offload)
        : run_command_(std::move(run_command)), offload_(std::move(offload)) {}

    // Serves the scheme in `context` (secure, CORS-enabled) for as long as this object lives.
    void register_in(WebKitWebContext* context);

  private:
    static void on_request(WebKitURISchemeRequest* request, gpointer data);
    void serve(WebKitURISchemeRequest* request);
    void serve_bulk(WebKitURISchemeRequest* request, std::string encoded_name);

    RunCommand run_command_;
    Offload offload_;
};

} // namespace vantor::shell
