/*
 * Finds a compiled-in asset by exact path in a linear scan and gives its bytes,
 * brotli-decompressed into a buffer of the recorded size when stored compressed.
 */
#include "shell/assets.hpp"

#include <brotli/decode.h>

namespace vantor::shell {

const EmbeddedAsset* find_asset(std::string_view path) {
    for (const auto& asset : embedded_assets())
        if (asset.path == path) return &asset;
    return nullptr;
}

std::optional<std::string> asset_bytes(const EmbeddedAsset& asset) {
    if (!asset.compressed) return std::string(asset.data.begin(), asset.data.end());
    std::string out(asset.size, '\0');
    std::size_t size = out.size();
    auto status = BrotliDecoderDecompress(asset.data.size(), asset.data.data(), &size,
                                          reinterpret_cast<std::uint8_t*>(out.data()));
    // Output shorter than the recorded size counts as damage too.
    if (status != BROTLI_DECODER_RESULT_SUCCESS || size != asset.size) return std::nullopt;
    return out;
}

} // namespace vantor::shell
