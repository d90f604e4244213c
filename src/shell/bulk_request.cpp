/*
 * Assembles a bulk request body piece by piece, splitting it at the first newline into a JSON head
 * and raw bulk bytes, then turns it into call arguments; answers map to a status, content type and
 * body.
 */
#include "shell/bulk_request.hpp"

#include "common/answer.hpp"

#include <utility>

namespace vantor::shell {

void BulkBody::append(std::string_view piece) {
    if (has_bulk_) {
        bulk_.append(piece);
        return;
    }
    auto newline = piece.find('\n');
    head_.append(piece.substr(0, newline));
    if (newline == std::string_view::npos) return;
    has_bulk_ = true;
    // The announced length covers the head too, so the head's size is subtracted; a head already
    // that long reserves nothing.
    bulk_.reserve(expected_ > head_.size() ? expected_ - head_.size() : 0);
    bulk_.append(piece.substr(newline + 1));
}

nlohmann::json BulkBody::take_args() && {
    auto head = nlohmann::json::parse(head_, nullptr, false);
    nlohmann::json args = nlohmann::json::object();
    if (!head.is_object()) return args;
    if (auto it = head.find("args"); it != head.end() && it->is_object()) args = std::move(*it);
    // The bulk argument replaces any member of args with the same name; without a newline, no bulk
    // argument is added.
    if (auto key = head.find("bulkKey"); has_bulk_ && key != head.end() && key->is_string())
        args[key->get<std::string>()] = std::move(bulk_);
    return args;
}

BulkReply bulk_reply(Result<nlohmann::json> answer) {
    if (!answer) return {422, "text/plain; charset=utf-8", answer.error()};
    auto& value = answer.value();
    if (value.is_string())
        return {200, "text/plain; charset=utf-8", std::move(value.get_ref<std::string&>())};
    if (is_bytes_answer(value))
        return {200, "application/octet-stream",
                std::vector<std::uint8_t>(std::move(value.get_binary()))};
    return {200, "application/json", answer_json_text(value)};
}

} // namespace vantor::shell
