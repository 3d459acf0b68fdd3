// Arbitrary bytes as a league packet from another board.  A signature no
// fuzzer can forge would stop every input at the check, so the input's own
// signature line is replaced by a real one of a fixed key first, and the
// reader then sees the whole of it.  Checks: decoding never crashes, a
// packet that decodes is well within the limits, and it encodes back to a
// text that decodes to the same packet (the same bytes, as each field has
// one spelling and a name its one form).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/league/league_packet.h"

namespace {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "league_packet_fuzz: %s\n", what);
  std::abort();
}

vexlot::KeyPair fuzzKey() {
  std::array<uint8_t, 32> seed{};
  seed.fill(0x5a);
  return vexlot::keyPairFromSeed(seed);
}

// The lines before the last "signature " line, signed again.
std::string resigned(std::string_view text, const vexlot::SecretKey& key) {
  const size_t at = text.rfind("signature ");
  const std::string body(text.substr(0, at == std::string_view::npos ? text.size() : at));
  return body + "signature " + vexlot::signatureText(vexlot::sign(body, key)) + "\n";
}

size_t rowsOf(const vexlot::LeaguePacket& packet) {
  if (const auto* s = std::get_if<vexlot::Snapshot>(&packet)) return s->players.size();
  const auto& t = std::get<vexlot::LeagueTable>(packet);
  return t.roster.size() + t.standings.size() + t.receipts.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const vexlot::KeyPair key = fuzzKey();
  const vexlot::KeyLookup keys = [&key](vexlot::PacketKind, int32_t) {
    return std::optional<vexlot::PublicKey>(key.publicKey);
  };
  vexlot::PacketLimits limits;
  limits.bytes = 64 * 1024;
  limits.rows = 200;

  // The bytes as they came, whose signature hardly ever holds, and re-signed.
  (void)vexlot::decodeLeaguePacket(raw, "demo", keys, limits);
  const std::string text = resigned(raw, key.secretKey);
  const vexlot::DecodedPacket first = vexlot::decodeLeaguePacket(text, "demo", keys, limits);
  if (!first.packet) {
    require(!first.reason.empty(), "a refusal without a reason");
    return 0;
  }
  require(rowsOf(*first.packet) <= limits.rows, "more rows than the limit");
  const std::string written = vexlot::encodeLeaguePacket(*first.packet, key.secretKey);
  require(written == text, "a packet read does not write back to its own bytes");
  const vexlot::DecodedPacket second = vexlot::decodeLeaguePacket(written, "demo", keys, limits);
  require(second.packet && *second.packet == *first.packet, "a written packet does not read back");
  return 0;
}
