// SHOWFILE and FEXIST: the game's screens and text files, sent to the caller
// and mirrored on the local screen.
#include <algorithm>
#include <climits>

#include "door/door.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "door/text/text_values.h"

namespace quorel {

namespace {

// Where in the door a read failure happened, for the error log.
constexpr int16_t kShowFileRead = 3501;

// Lines shown before the continue-or-exit prompt.
constexpr int kLinesPerPage = 21;

// A screen that moves the cursor up, down or sideways, or saves it, is drawn
// for a fixed place and must not be broken into pages.  Only these exact
// sequences count, without a number (ESC "[2A" does not), each within one
// line; upper-casing makes ESC "[s" (save cursor) read as ESC "[S".
bool isPositionedScreen(const std::vector<std::string>& lines) {
  static constexpr std::string_view kMoves[] = {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[S"};
  return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    const std::string upper = upperAscii(line);
    return std::any_of(std::begin(kMoves), std::end(kMoves), [&](std::string_view move) {
      return upper.find(move) != std::string::npos;
    });
  });
}

}  // namespace

int16_t Door::FEXIST(std::string_view name) {
  // The name ends at a character 0, as in a DOS name buffer.  Unlike DOS it
  // is not cut at 79 characters: Linux paths are often longer.
  name = name.substr(0, name.find('\0'));
  if (name.empty()) return 0;
  return fileExists(name) ? -1 : 0;
}

void Door::SHOWFILE(std::string_view name, int16_t pause, int16_t clear) {
  std::string copy(name);
  SHOWFILE(copy, pause, clear);
}

void Door::SHOWFILE(std::string& name, int16_t pause, int16_t clear) {
  name = std::string(trimBlanks(name));
  // FEXIST's test and the read share one open.
  FileToRead screen(name);
  if (!screen.isRegular()) {
    NEWLINE(1);
    DISPTEXT("File not found!", {.fg = 12, .beep = 1, .newline = 1, .centre = 1});
    WAITSECS(2);
    return;
  }
  if (clear == 1) {
    CLRSCR(0);
  } else {
    DISPTEXT("", {.fg = 15, .row = 1, .col = 1});
  }

  std::string text;
  try {
    text = screen.readAll(kShowFileRead);
  } catch (const RunError& error) {
    // The door's main handler clears the local screen before it reports.
    screen_.clearAll();
    ERRTEXT(error);
  }
  // A DOS text file ends at character 26; screen files keep their SAUCE
  // record (title, artist) after it, which no caller should see.
  text.erase(std::min(text.size(), text.find('\x1a')));
  const std::vector<std::string> lines = splitLines(text);

  if (isPositionedScreen(lines)) {
    std::string joined;
    for (const auto& line : lines) joined += line;
    if (mirrorsLocally()) screen_.writeCons(joined + crlf);
    // One send, so that the screen reaches the caller as a whole.
    if (hasCaller()) link().COMSEND(joined + '\0');
    cursorRow = static_cast<int16_t>(std::min<size_t>(lines.size(), INT16_MAX));
    checkCarrierEvent();
  } else {
    int counter = 1;
    for (const auto& line : lines) {
      if (mirrorsLocally()) {
        screen_.setColour(15, 0);
        screen_.writeCons(line + crlf);
      }
      if (hasCaller()) link().COMSEND(line + '\0' + crlf);
      ++cursorRow;
      cursorCol = 1;
      ++counter;
      checkCarrierEvent();
      if (counter > kLinesPerPage) {
        PAUSEEX();
        if (upperAscii(inputLine) == "E") break;
        counter = 1;
        CLRSCR(0);
      }
    }
  }
  if (pause == 1) PAUSE();
}

}  // namespace quorel
