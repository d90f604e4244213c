// The cipher layer of a project file: ChaCha20-Poly1305 (IETF, empty associated data) over the
// compressed document, laid out as ciphertext | 16-byte tag | 12-byte nonce.
#pragma once

#include "common/result.hpp"
#include "vt/document_codec.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vantor::vt {

using Key = std::array<std::uint8_t, 32>;

inline constexpr std::size_t tag_size = 16;
inline constexpr std::size_t nonce_size = 12;
inline constexpr std::size_t seal_overhead = tag_size + nonce_size;

// Prepares the cryptography library once per process; an error text if it cannot run.
Result<Unit> crypto_ready();

// Encrypts `buffer` in place under a fresh random nonce and appends the tag and the nonce.
// `crypto_ready()` must have succeeded.
void seal(Bytes& buffer, const Key& key);

// `seal` over a message made piece by piece: each piece is encrypted in place as it comes (any
// length), and `finish` answers the tag and the nonce that follow the ciphertext. The bytes are
// those `seal` makes of the whole message under the same nonce.
class SealStream {
  public:
    // A fresh random nonce; `crypto_ready()` must have succeeded.
    explicit SealStream(const Key& key);
    ~SealStream();
    SealStream(const SealStream&) = delete;
    SealStream& operator=(const SealStream&) = delete;

    void encrypt(std::span<std::uint8_t> piece);
    std::array<std::uint8_t, seal_overhead> finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Authenticates and decrypts a sealed buffer in place, shortening it to the plaintext. Nothing is
// decrypted when the tag does not match; a large buffer is decrypted on several cores.
Result<Unit> unseal(Bytes& buffer, const Key& key);

} // namespace vantor::vt
