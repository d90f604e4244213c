// What the page receives for a call: a result turned into an answer, and the answers that a plain
// JSON value cannot carry the way the page must receive them, held in the answer's JSON value as
// a byte string (the one kind of value no command answers otherwise): a JSON text whose object
// members keep the order they were written in, and raw bytes.
#pragma once

#include "common/result.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vantor {

// A command's or an operation's result as its answer: the value as JSON, or the error.
template <class T> Result<nlohmann::json> to_answer(Result<T> result) {
    if (!result) return Error{result.error()};
    return nlohmann::json(std::move(result).value());
}

// The answer is `text`, a complete JSON text, sent to the page as written.
nlohmann::json json_text_answer(const std::string& text);

// The answer is `bytes`: the bulk path hands them to the page as an ArrayBuffer.
nlohmann::json bytes_answer(std::vector<std::uint8_t> bytes);

bool is_bytes_answer(const nlohmann::json& answer);

// The answer's JSON text for the page; bytes become a base64 string (the bulk path sends them as
// they are instead).
std::string answer_json_text(const nlohmann::json& answer);

} // namespace vantor
