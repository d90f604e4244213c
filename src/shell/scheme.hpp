// The application's own URI scheme, "app://localhost/": the embedded page and the bulk endpoint.
#pragma once

#include "common/responder.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace vantor::shell {

inline constexpr const char* scheme_name = "app";
inline constexpr const char* origin_prefix = "app://localhost/";

class SchemeHandler {
  public:
    // Runs a call of the bulk endpoint; called off the UI thread.
    using Route = std::function<void(std::string name, nlohmann::json args, Responder respond)>;
    // Counts a call as pending from its arrival until it is answered.
    using Hold = std::function<std::shared_ptr<void>()>;
    // Hands work to a thread off the UI thread.
    using Offload = std::function<void(std::function<void()>)>;

    SchemeHandler(Route route, Hold hold, Offload offload)
        : route_(std::move(route)), hold_(std::move(hold)), offload_(std::move(offload)) {}

    // Serves the scheme in `context` (secure, CORS-enabled) for as long as this object lives.
    void register_in(WebKitWebContext* context);

  private:
    static void on_request(WebKitURISchemeRequest* request, gpointer data);
    void serve(WebKitURISchemeRequest* request);
    void serve_bulk(WebKitURISchemeRequest* request, std::string encoded_name);

    Route route_;
    Hold hold_;
    Offload offload_;
};

} // namespace vantor::shell
