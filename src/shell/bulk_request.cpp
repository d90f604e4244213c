#include "shell/bulk_request.hpp"

namespace vantor::shell {

nlohmann::json parse_bulk_body(std::string body) {
    auto newline = body.find('\n');
    auto head = nlohmann::json::parse(body.substr(0, newline), nullptr, false);
    nlohmann::json args = nlohmann::json::object();
    if (head.is_object() && head.contains("args") && head["args"].is_object())
        args = std::move(head["args"]);
    if (newline != std::string::npos && head.is_object() && head.contains("bulkKey") &&
        head["bulkKey"].is_string()) {
        body.erase(0, newline + 1);
        args[head["bulkKey"].get<std::string>()] = std::move(body);
    }
    return args;
}

BulkReply bulk_reply(Result<nlohmann::json> answer) {
    if (!answer) return {422, answer.error()};
    if (answer.value().is_string()) {
        auto& text = answer.value().get_ref<std::string&>();
        text.insert(text.begin(), 'T');
        return {200, std::move(text)};
    }
    return {200, "J" + answer.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

} // namespace vantor::shell
