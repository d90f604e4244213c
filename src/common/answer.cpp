#include "common/answer.hpp"

#include "common/base64.hpp"

namespace vantor {

namespace {

using nlohmann::json;

// Subtypes of the byte string that say what its bytes are.
constexpr std::uint8_t json_text_subtype = 'J';
constexpr std::uint8_t bytes_subtype = 'B';

bool has_subtype(const json& answer, std::uint8_t subtype) {
    if (!answer.is_binary()) return false;
    const auto& binary = answer.get_binary();
    return binary.has_subtype() && binary.subtype() == subtype;
}

} // namespace

json json_text_answer(const std::string& text) {
    return json::binary(std::vector<std::uint8_t>(text.begin(), text.end()), json_text_subtype);
}

json bytes_answer(std::vector<std::uint8_t> bytes) {
    return json::binary(std::move(bytes), bytes_subtype);
}

bool is_bytes_answer(const json& answer) { return has_subtype(answer, bytes_subtype); }

std::string answer_json_text(const json& answer) {
    if (has_subtype(answer, json_text_subtype)) {
        const auto& text = answer.get_binary();
        return std::string(text.begin(), text.end());
    }
    if (is_bytes_answer(answer)) {
        const auto& bytes = answer.get_binary();
        const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return json(base64_encode(raw)).dump();
    }
    // Text from outside (file names, device replies) may hold invalid UTF-8: replaced, never
    // refused, so that the call is still answered.
    return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace vantor
