#include "vt/seal.hpp"

#include <sodium.h>

namespace vantor::vt {

static_assert(crypto_aead_chacha20poly1305_IETF_ABYTES == tag_size);
static_assert(crypto_aead_chacha20poly1305_IETF_NPUBBYTES == nonce_size);
static_assert(crypto_aead_chacha20poly1305_IETF_KEYBYTES == std::tuple_size_v<Key>);

Result<Unit> crypto_ready() {
    // sodium_init picks the implementations and seeds the random generator from the OS.
    static const bool ready = sodium_init() >= 0;
    if (!ready) return Error{"The cryptography library could not be initialised"};
    return nullptr;
}

void seal(Bytes& buffer, const Key& key) {
    const std::size_t length = buffer.size();
    buffer.resize(length + seal_overhead);
    std::uint8_t* tag = buffer.data() + length;
    std::uint8_t* nonce = tag + tag_size;
    randombytes_buf(nonce, nonce_size);
    crypto_aead_chacha20poly1305_ietf_encrypt_detached(
        buffer.data(), tag, nullptr, buffer.data(), length, nullptr, 0, nullptr, nonce, key.data());
}

Result<Unit> unseal(Bytes& buffer, const Key& key) {
    if (buffer.size() < seal_overhead)
        return Error{"File is too short to be a project file (" + std::to_string(buffer.size()) +
                     " bytes, at least " + std::to_string(seal_overhead) + " needed)"};
    const std::size_t length = buffer.size() - seal_overhead;
    const std::uint8_t* tag = buffer.data() + length;
    const std::uint8_t* nonce = tag + tag_size;
    // The tag is checked before any byte is decrypted.
    if (crypto_aead_chacha20poly1305_ietf_decrypt_detached(
            buffer.data(), nullptr, buffer.data(), length, tag, nullptr, 0, nonce, key.data()) != 0)
        return Error{"Unauthenticated aad."};
    buffer.resize(length);
    return nullptr;
}

} // namespace vantor::vt
