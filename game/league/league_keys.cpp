/*
 * Makes, writes, reads and uses Ed25519 keys through libsodium. Whatever generates a pair, signs
 * or verifies goes through ready() first, so callers need no set-up of their own. Keys and
 * signatures share one strict base64 reader, and a secret key's text carries just its seed, from
 * which the pair is built again on reading.
 */
#include "game/league/league_keys.h"

#include <sodium.h>

#include <stdexcept>

namespace vexlot {

namespace {

// The arrays are handed to libsodium as bare pointers, so their sizes must be the ones it reads
// and writes; a difference would run past their ends.
static_assert(crypto_sign_PUBLICKEYBYTES == 32 && crypto_sign_SECRETKEYBYTES == 64 &&
              crypto_sign_BYTES == 64 && crypto_sign_SEEDBYTES == 32);

// libsodium picks its implementations and seeds its generator once; a
// second call only says it has.
void ready() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

template <size_t N>
std::string base64(const std::array<uint8_t, N>& bytes) {
  // The macro's length counts a terminating NUL: 32 bytes make 44 characters, so the buffer starts
  // at 45 and loses its last byte below.
  std::string out(sodium_base64_ENCODED_LEN(N, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), N, sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// Exactly N bytes, and only in the one text base64() makes of them, so that
// a key or a signature has a single spelling.
template <size_t N>
std::optional<std::array<uint8_t, N>> fromBase64(std::string_view text) {
  std::array<uint8_t, N> bytes{};
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), N, text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  // Given `end`, the decoder stops at the first character it does not know and still reports
  // success, so the length and the stopping place are checked here. Encoding the bytes again and
  // comparing settles the single spelling.
  if (length != N || end != text.data() + text.size() || base64(bytes) != text) return std::nullopt;
  return bytes;
}

std::optional<std::string_view> afterPrefix(std::string_view text, std::string_view prefix) {
  // A text shorter than the prefix simply compares unequal; substr from 0 does not throw.
  if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
  return text.substr(prefix.size());
}

}  // namespace

KeyPair makeKeyPair() {
  ready();
  KeyPair pair;
  crypto_sign_keypair(pair.publicKey.bytes.data(), pair.secretKey.bytes.data());
  return pair;
}

KeyPair keyPairFromSeed(const std::array<uint8_t, 32>& seed) {
  ready();
  KeyPair pair;
  crypto_sign_seed_keypair(pair.publicKey.bytes.data(), pair.secretKey.bytes.data(), seed.data());
  return pair;
}

std::string publicKeyText(const PublicKey& key) {
  return std::string(kPublicKeyPrefix) + base64(key.bytes);
}

std::optional<PublicKey> parsePublicKey(std::string_view text) {
  const auto rest = afterPrefix(text, kPublicKeyPrefix);
  if (!rest) return std::nullopt;
  const auto bytes = fromBase64<32>(*rest);
  if (!bytes) return std::nullopt;
  return PublicKey{*bytes};
}

std::string secretKeyText(const SecretKey& key) {
  std::array<uint8_t, 32> seed{};
  crypto_sign_ed25519_sk_to_seed(seed.data(), key.bytes.data());
  std::string text = std::string(kSecretKeyPrefix) + base64(seed);
  // sodium_memzero is not optimised away, as a plain memset of an array about to go out of scope
  // may be.
  sodium_memzero(seed.data(), seed.size());
  return text;
}

std::optional<KeyPair> parseSecretKey(std::string_view text) {
  const auto rest = afterPrefix(text, kSecretKeyPrefix);
  if (!rest) return std::nullopt;
  auto seed = fromBase64<32>(*rest);
  if (!seed) return std::nullopt;
  KeyPair pair = keyPairFromSeed(*seed);
  sodium_memzero(seed->data(), seed->size());
  return pair;
}

Signature sign(std::string_view message, const SecretKey& key) {
  ready();
  Signature signature{};
  // The null stands for the length output, not needed as an Ed25519 signature has a fixed size of
  // 64 bytes.
  crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const uint8_t*>(message.data()),
                       message.size(), key.bytes.data());
  return signature;
}

bool verify(std::string_view message, const Signature& signature, const PublicKey& key) {
  ready();
  return crypto_sign_verify_detached(signature.data(),
                                     reinterpret_cast<const uint8_t*>(message.data()),
                                     message.size(), key.bytes.data()) == 0;
}

std::string signatureText(const Signature& signature) {
  return base64(signature);
}

std::optional<Signature> parseSignature(std::string_view text) {
  return fromBase64<64>(text);
}

}  // namespace vexlot
