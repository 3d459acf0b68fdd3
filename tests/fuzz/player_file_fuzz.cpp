// Arbitrary bytes as player.dat.  The reader either gives a table or stops
// with one of the errors of a file that is not well-formed: 13 (a number
// field without a number), 62 (input past end) or 63 (a count that
// disagrees), nothing else.  Checks: what the writer makes of that table
// reads back to a table that is written the same way again, so a file this
// program writes always reads back to what it wrote.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "door/os/errors.h"
#include "game/contest/player_file.h"

namespace {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "player_file_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vexlot::PlayerTable first;
  try {
    first = vexlot::parsePlayerFile(text);
  } catch (const quorel::RunError& e) {
    require(e.number() == vexlot::kNotANumber || e.number() == quorel::kInputPastEnd ||
                e.number() == vexlot::kCountDisagrees,
            "an error other than those of a damaged file");
    return 0;
  }
  const std::string written = vexlot::formatPlayerFile(first.header, first.players);
  const vexlot::PlayerTable second = vexlot::parsePlayerFile(written);
  require(second.players.size() == first.players.size(), "the written file lost records");
  const std::string again = vexlot::formatPlayerFile(second.header, second.players);
  require(again == written, "a written file does not read back to what was written");
  require(vexlot::parsePlayerFile(again).header == second.header, "the header changed");
  return 0;
}
