// Arbitrary bytes through the console device's ANSI driver.  The first byte
// chooses where the rest is cut into two writes, so that a sequence, a
// parameter or an escape is left half-read between them.  Checks: the cursor
// never leaves the screen, the cut changes nothing, and no more bells ring
// than there were bell codes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "door/terminal/local_screen.h"

namespace {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "ansi_console_fuzz: %s\n", what);
  std::abort();
}

void requireCursorOnScreen(const quorel::LocalScreen& s) {
  require(s.cursorRow() >= 1 && s.cursorRow() <= quorel::LocalScreen::kRows,
          "cursor row off screen");
  require(s.cursorCol() >= 1 && s.cursorCol() <= quorel::LocalScreen::kCols,
          "cursor column off screen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t cut = std::min<size_t>(data[0], bytes.size());

  quorel::LocalScreen split;
  split.writeCons(bytes.substr(0, cut));
  requireCursorOnScreen(split);
  split.writeCons(bytes.substr(cut));
  requireCursorOnScreen(split);

  quorel::LocalScreen whole;
  whole.writeCons(bytes);
  require(split.cells() == whole.cells(), "a cut between writes changed the cells");
  require(split.cursorRow() == whole.cursorRow() && split.cursorCol() == whole.cursorCol(),
          "a cut between writes moved the cursor");
  require(split.attribute() == whole.attribute(), "a cut between writes changed the colour");

  const auto bellCodes = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\a'));
  require(whole.takeBells() <= bellCodes, "more bells than bell codes");
  return 0;
}
