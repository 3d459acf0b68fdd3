// The league's Ed25519 keys and signatures (libsodium), and their one-line
// texts: what a sysop pastes into league.cfg or sends with a link request.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexlot {

struct PublicKey {
  std::array<uint8_t, 32> bytes{};
  friend bool operator==(const PublicKey&, const PublicKey&) = default;
};

// libsodium's form: the 32-byte seed followed by the public key.
struct SecretKey {
  std::array<uint8_t, 64> bytes{};
};

struct KeyPair {
  PublicKey publicKey;
  SecretKey secretKey;
};

using Signature = std::array<uint8_t, 64>;

inline constexpr std::string_view kPublicKeyPrefix = "vexlot-ed25519:";
inline constexpr std::string_view kSecretKeyPrefix = "vexlot-ed25519-secret:";

// A new pair from the system's randomness.
KeyPair makeKeyPair();
// The pair a 32-byte seed makes, always the same.
KeyPair keyPairFromSeed(const std::array<uint8_t, 32>& seed);

// "vexlot-ed25519:" and the key's 32 bytes in base64 (padded, canonical).
std::string publicKeyText(const PublicKey& key);
std::optional<PublicKey> parsePublicKey(std::string_view text);

// "vexlot-ed25519-secret:" and the seed in base64; read back, the public
// half is made again from the seed.
std::string secretKeyText(const SecretKey& key);
std::optional<KeyPair> parseSecretKey(std::string_view text);

Signature sign(std::string_view message, const SecretKey& key);
bool verify(std::string_view message, const Signature& signature, const PublicKey& key);

// A signature in canonical base64, and back.
std::string signatureText(const Signature& signature);
std::optional<Signature> parseSignature(std::string_view text);

}  // namespace vexlot
