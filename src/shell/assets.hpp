// The page's files compiled into the program, stored brotli-compressed.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantor::shell {

struct EmbeddedAsset {
    std::string_view path; // relative to the origin's root, e.g. "index.html"
    std::string_view mime;
    std::span<const unsigned char> data;
    bool compressed;
    std::size_t size; // once decompressed
};

std::span<const EmbeddedAsset> embedded_assets();

const EmbeddedAsset* find_asset(std::string_view path);

// The asset's bytes, decompressed on demand; nothing when the stored bytes are damaged.
std::optional<std::string> asset_bytes(const EmbeddedAsset& asset);

} // namespace vantor::shell
