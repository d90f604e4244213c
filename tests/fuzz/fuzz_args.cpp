// Parses arbitrary text as a JSON argument object and extracts every argument type from it,
// both from the object as sent and with the parsed value placed under each key.
#include "app/args.hpp"

#include <cstdlib>

namespace {

using nlohmann::json;

// Every error text goes back to the page as a JSON string: dumping must not throw.
void check_error_text(const std::string& text) {
    if (text.empty()) std::abort();
    (void)json(text).dump();
}

template <class T> void extract_all(const json& args, std::string_view key) {
    auto got = vantor::app::extract_arg<T>(args, "fuzz_command", key);
    if (!got) check_error_text(got.error());
}

void extract_everything(const json& args, std::string_view key) {
    extract_all<std::string>(args, key);
    extract_all<vantor::app::Bytes>(args, key);
    extract_all<float>(args, key);
    extract_all<vantor::coverage::Point3d>(args, key);
    extract_all<vantor::coverage::Rotate>(args, key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    json parsed = json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return 0;
    check_error_text(vantor::app::describe_json(parsed));
    for (std::string_view key : {"path", "data", "locatorPoint", "rotate", "availableAngle"})
        extract_everything(parsed, key);
    extract_everything(json{{"value", parsed}}, "value");
    return 0;
}
