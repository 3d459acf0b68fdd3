// The league's keys: pairs that sign and verify, and their one-line texts.
#include "game/league/league_keys.h"

#include <gtest/gtest.h>

namespace vexlot {
namespace {

// A fixed seed gives the same key pair on every run, so the tests of the texts are repeatable;
// only the signing test uses random pairs.
std::array<uint8_t, 32> seed(uint8_t fill) {
  std::array<uint8_t, 32> s{};
  s.fill(fill);
  return s;
}

TEST(LeagueKeys, ASignatureVerifiesOnlyForItsMessageAndKey) {
  const KeyPair board = makeKeyPair();
  const KeyPair other = makeKeyPair();
  EXPECT_NE(board.publicKey, other.publicKey);  // the randomness is there
  const std::string message = "league demo\nweek 2027-W01\n";
  const Signature signature = sign(message, board.secretKey);
  EXPECT_TRUE(verify(message, signature, board.publicKey));
  EXPECT_FALSE(verify(message, signature, other.publicKey));
  EXPECT_FALSE(verify(message + " ", signature, board.publicKey));
  Signature flipped = signature;
  // XOR with 1 flips a single bit, so the byte is sure to differ whatever it was.
  flipped[17] ^= 0x01;
  EXPECT_FALSE(verify(message, flipped, board.publicKey));
}

TEST(LeagueKeys, KeysReadBackFromTheirTexts) {
  const KeyPair pair = keyPairFromSeed(seed(7));
  const std::string publicText = publicKeyText(pair.publicKey);
  EXPECT_EQ(publicText.substr(0, kPublicKeyPrefix.size()), kPublicKeyPrefix);
  // 32 bytes in Base64 are ten groups of three, making 40 characters, and two bytes over, making
  // three characters and one '=': 44 in all.
  EXPECT_EQ(publicText.size(), kPublicKeyPrefix.size() + 44);
  EXPECT_EQ(parsePublicKey(publicText), pair.publicKey);

  const std::string secretText = secretKeyText(pair.secretKey);
  EXPECT_EQ(secretText.substr(0, kSecretKeyPrefix.size()), kSecretKeyPrefix);
  // The secret text alone gives back the whole pair, public key included.
  const auto back = parseSecretKey(secretText);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->publicKey, pair.publicKey);
  EXPECT_EQ(back->secretKey.bytes, pair.secretKey.bytes);
  // Neither text reads as the other.
  EXPECT_FALSE(parsePublicKey(secretText));
  EXPECT_FALSE(parseSecretKey(publicText));
}

// The same 32 bytes with the last character's two unused bits set: a
// reader that took it would know one key by two texts.
std::string secondSpelling(std::string text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // The text ends in a single '=', so the character before it is the last that carries data.
  char& last = text[text.size() - 2];
  // Three characters hold 18 bits for the last two bytes, which need 16, so the low two bits are
  // spare and written as 0. Setting both moves the letter up by three places: 'A' (0) becomes 'D'
  // (3), 'E' (4) becomes 'H' (7). The result therefore always differs from a correctly written
  // text.
  last = alphabet[alphabet.find(last) | 3];
  return text;
}

TEST(LeagueKeys, APublicKeyTextIsRefusedUnlessItIsExactlyOne) {
  const std::string good = publicKeyText(keyPairFromSeed(seed(9)).publicKey);
  const std::string body = good.substr(kPublicKeyPrefix.size());
  struct Case {
    const char* name;
    std::string text;
  };
  // 31, 32 and 33 bytes all take 44 characters in Base64, with two, one and no '=' at the end, so
  // a check of the length alone would let the wrong sizes through.
  const Case cases[] = {
      {"without its prefix", body},
      {"another prefix", "vexlot-rsa:" + body},
      {"a blank after it", good + " "},
      {"a line end after it", good + "\n"},
      {"without its padding", good.substr(0, good.size() - 1)},
      {"31 bytes", std::string(kPublicKeyPrefix) + "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=="},
      {"33 bytes", std::string(kPublicKeyPrefix) + "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
      // The last character's unused bits set: the same bytes, another text.
      {"a second spelling", secondSpelling(good)},
      {"URL-safe letters", std::string(kPublicKeyPrefix) + "____________________________________________"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(parsePublicKey(c.text)) << c.text;
  }
}

TEST(LeagueKeys, ASignatureTextReadsBack) {
  const Signature s = sign("x", keyPairFromSeed(seed(1)).secretKey);
  const std::string text = signatureText(s);
  // 64 bytes are 21 groups of three, making 84 characters, and one byte over, making two
  // characters and "==": 88.
  EXPECT_EQ(text.size(), 88u);
  EXPECT_EQ(parseSignature(text), s);
  // One character short and one too many are both refused, so a signature text must be matched
  // whole.
  EXPECT_FALSE(parseSignature(text.substr(1)));
  EXPECT_FALSE(parseSignature(text + "A"));
}

}  // namespace
}  // namespace vexlot
