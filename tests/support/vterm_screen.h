// A terminal emulator for tests: libvterm, which shares no code with the
// door, fed the bytes a terminal would get, then asked what it shows.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace quorel::testing {

// The bytes a CP437 terminal gets, as libvterm in UTF-8 mode must get them:
// each code as the Unicode character of its glyph, except the codes a
// terminal acts on (bell, backspace, tab, line feed, carriage return,
// escape) and NUL, which a terminal ignores, unless `nulIsAGlyph` (the
// sysop's console shows it as a blank cell).  Escape sequences are
// printable ASCII, the same in both.
std::string cp437ForVterm(std::string_view bytes, bool nulIsAGlyph = false);

class VtermScreen {
 public:
  // One cell as the terminal shows it.  Colours are palette indexes (0-7
  // the dark ANSI colours, 8-15 the bright ones), or -1 for the terminal's
  // default colour.
  struct CellView {
    char32_t ch = U' ';  // a blank cell reads as a space
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
  };

  explicit VtermScreen(int rows = 25, int cols = 80, bool utf8 = true);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes);

  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // Rows and columns count from 1.
  CellView cell(int row, int col) const;
  // The row's characters as UTF-8, blanks included, to its last column.
  std::string rowText(int row) const;

  int cursorRow() const;
  int cursorCol() const;
  bool cursorVisible() const { return cursorVisible_; }
  bool altScreen() const { return altScreen_; }
  int bells() const { return bells_; }
  // Lines scrolled off the top of the main screen.
  int linesScrolledOff() const { return scrolledOff_; }

 private:
  static int onTermProp(int prop, const void* value, void* self);

  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, cols_;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  int bells_ = 0;
  int scrolledOff_ = 0;
};

// The UTF-8 of one code point.
std::string utf8(char32_t ch);

}  // namespace quorel::testing
