#include "vt/seal.hpp"

#include <sodium.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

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

namespace {

// The MAC's key is the first key-stream block (counter 0).
void start_mac(crypto_onetimeauth_poly1305_state& mac, const std::uint8_t* nonce, const Key& key) {
    std::array<std::uint8_t, 64> first{};
    crypto_stream_chacha20_ietf(first.data(), first.size(), nonce, key.data());
    crypto_onetimeauth_poly1305_init(&mac, first.data());
    sodium_memzero(first.data(), first.size());
}

// After the ciphertext: its padding to 16 bytes, then both lengths (no associated data).
void end_mac(crypto_onetimeauth_poly1305_state& mac, std::uint64_t length, std::uint8_t* tag) {
    static constexpr std::uint8_t zeros[16] = {};
    crypto_onetimeauth_poly1305_update(&mac, zeros, (16 - length % 16) % 16);
    std::uint8_t lengths[16] = {};
    for (int i = 0; i < 8; ++i) lengths[8 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    crypto_onetimeauth_poly1305_update(&mac, lengths, sizeof lengths);
    crypto_onetimeauth_poly1305_final(&mac, tag);
}

Error too_short(std::size_t size) {
    return Error{"File is too short to be a project file (" + std::to_string(size) +
                 " bytes, at least " + std::to_string(seal_overhead) + " needed)"};
}

} // namespace

// ChaCha20-Poly1305 as RFC 8439 builds it, which is what the one-call functions compute: the MAC
// key is the first key-stream block (counter 0), the message is encrypted from block 1 on, and the
// MAC runs over the ciphertext padded to 16 bytes and both lengths (no associated data).
struct SealStream::State {
    Key key;
    std::array<std::uint8_t, nonce_size> nonce;
    crypto_onetimeauth_poly1305_state mac;
    std::uint64_t length = 0; // bytes encrypted so far
    // The key-stream block a piece ended inside, and how much of it is used.
    std::array<std::uint8_t, 64> block{};
    std::size_t block_used = 64;
};

SealStream::SealStream(const Key& key) : state_(std::make_unique<State>()) {
    state_->key = key;
    randombytes_buf(state_->nonce.data(), nonce_size);
    start_mac(state_->mac, state_->nonce.data(), key);
}

SealStream::~SealStream() { sodium_memzero(state_.get(), sizeof(State)); }

void SealStream::encrypt(std::span<std::uint8_t> piece) {
    State& s = *state_;
    std::size_t at = 0;
    while (s.block_used < s.block.size() && at < piece.size())
        piece[at++] ^= s.block[s.block_used++];
    const std::size_t whole = (piece.size() - at) / 64 * 64;
    auto counter = [&s] { return static_cast<std::uint32_t>(1 + (s.length + 63) / 64); };
    s.length += at;
    if (whole > 0) {
        crypto_stream_chacha20_ietf_xor_ic(piece.data() + at, piece.data() + at, whole,
                                           s.nonce.data(), counter(), s.key.data());
        at += whole;
        s.length += whole;
    }
    if (at < piece.size()) {
        s.block.fill(0);
        crypto_stream_chacha20_ietf_xor_ic(s.block.data(), s.block.data(), s.block.size(),
                                           s.nonce.data(), counter(), s.key.data());
        s.block_used = 0;
        while (at < piece.size()) {
            piece[at++] ^= s.block[s.block_used++];
            ++s.length;
        }
    }
    crypto_onetimeauth_poly1305_update(&s.mac, piece.data(), piece.size());
}

std::array<std::uint8_t, seal_overhead> SealStream::finish() {
    State& s = *state_;
    std::array<std::uint8_t, seal_overhead> tail{};
    end_mac(s.mac, s.length, tail.data());
    std::copy(s.nonce.begin(), s.nonce.end(), tail.begin() + tag_size);
    return tail;
}

Result<Unit> unseal(Bytes& buffer, const Key& key) {
    if (buffer.size() < seal_overhead) return too_short(buffer.size());
    const std::size_t length = buffer.size() - seal_overhead;
    const std::uint8_t* tag = buffer.data() + length;
    const std::uint8_t* nonce = tag + tag_size;
    // The tag is checked over all of the ciphertext before any byte is decrypted.
    crypto_onetimeauth_poly1305_state mac;
    start_mac(mac, nonce, key);
    crypto_onetimeauth_poly1305_update(&mac, buffer.data(), length);
    std::uint8_t computed[tag_size];
    end_mac(mac, length, computed);
    if (crypto_verify_16(computed, tag) != 0) return Error{"Unauthenticated aad."};
    // The key stream from block 1 on; a large file is decrypted in ranges of whole blocks side by
    // side, one per core (up to four).
    auto decrypt = [&buffer, nonce, &key](std::size_t from, std::size_t to) {
        crypto_stream_chacha20_ietf_xor_ic(buffer.data() + from, buffer.data() + from, to - from,
                                           nonce, static_cast<std::uint32_t>(1 + from / 64),
                                           key.data());
    };
    const unsigned cores = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    const std::size_t ranges = length >= (4u << 20) ? cores : 1;
    const std::size_t range = (length / ranges + 63) / 64 * 64;
    std::vector<std::thread> helpers;
    try {
        for (std::size_t i = 1; i < ranges; ++i)
            helpers.emplace_back(decrypt, std::min(length, i * range),
                                 std::min(length, (i + 1) * range));
    } catch (const std::system_error&) {
        // No thread to be had: the ranges not started are decrypted here.
    }
    decrypt(0, std::min(length, range));
    for (std::size_t i = helpers.size() + 1; i < ranges; ++i)
        decrypt(std::min(length, i * range), std::min(length, (i + 1) * range));
    for (auto& helper : helpers) helper.join();
    buffer.resize(length);
    return nullptr;
}

} // namespace vantor::vt
