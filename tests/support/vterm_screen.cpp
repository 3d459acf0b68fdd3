/*
 * Drives a libvterm terminal from raw bytes and reads the result back as cells, row text, cursor
 * position and counters. Bytes enter through feed(), where libvterm parses them and calls back
 * into the object to record bells, scrolled lines, cursor visibility and alternate-screen
 * switches. Cells and cursor position are not cached but queried from libvterm on demand. CP437
 * output goes through cp437ForVterm() first when the emulator is in UTF-8 mode.
 */
#include "support/vterm_screen.h"

#include "door/terminal/cp437.h"

#include <vterm.h>

namespace quorel::testing {

namespace {

int colourIndex(const VTermColor& c, bool isForeground) {
  if (isForeground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  // An RGB colour has no palette index, so it also reads as -1, just like the default colour.
  if (!VTERM_COLOR_IS_INDEXED(&c)) return -1;
  return c.indexed.idx;
}

}  // namespace

std::string utf8(char32_t ch) {
  std::string out;
  const auto u = static_cast<uint32_t>(ch);
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    // Three-byte form: U+2588 gives E2 96 88, from its top 4, middle 6 and low 6 bits.
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

VtermScreen::VtermScreen(int rows, int cols, bool utf8On)
    : vt_(vterm_new(rows, cols)), screen_(vterm_obtain_screen(vt_)), rows_(rows), cols_(cols) {
  vterm_set_utf8(vt_, utf8On ? 1 : 0);
  // Static because libvterm keeps the pointer, not a copy, so the table must outlive this
  // constructor.
  static const VTermScreenCallbacks callbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = [](VTermProp prop, VTermValue* value,
                        void* self) { return onTermProp(prop, value, self); },
      .bell =
          [](void* self) {
            ++static_cast<VtermScreen*>(self)->bells_;
            return 1;
          },
      .resize = nullptr,
      .sb_pushline =
          [](int, const VTermScreenCell*, void* self) {
            ++static_cast<VtermScreen*>(self)->scrolledOff_;
            return 1;
          },
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  // Reset comes after the callbacks are registered, so the properties it sets are reported to this
  // object too.
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
  // Frees the screen as well, which belongs to vt_, so screen_ must not be released separately.
  vterm_free(vt_);
}

int VtermScreen::onTermProp(int prop, const void* value, void* self) {
  auto* me = static_cast<VtermScreen*>(self);
  const auto* v = static_cast<const VTermValue*>(value);
  if (prop == VTERM_PROP_CURSORVISIBLE) me->cursorVisible_ = v->boolean != 0;
  if (prop == VTERM_PROP_ALTSCREEN) me->altScreen_ = v->boolean != 0;
  return 1;
}

void VtermScreen::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

VtermScreen::CellView VtermScreen::cell(int row, int col) const {
  VTermScreenCell c{};
  CellView out;
  // libvterm counts from 0, so cell(1, 1) asks for row 0, column 0; a position it rejects yields
  // the default blank CellView.
  if (!vterm_screen_get_cell(screen_, VTermPos{.row = row - 1, .col = col - 1}, &c)) return out;
  if (c.chars[0] != 0) out.ch = static_cast<char32_t>(c.chars[0]);
  out.fg = colourIndex(c.fg, true);
  out.bg = colourIndex(c.bg, false);
  out.bold = c.attrs.bold != 0;
  out.blink = c.attrs.blink != 0;
  out.reverse = c.attrs.reverse != 0;
  out.underline = c.attrs.underline != 0;
  return out;
}

std::string VtermScreen::rowText(int row) const {
  std::string out;
  for (int col = 1; col <= cols_; ++col) out += utf8(cell(row, col).ch);
  return out;
}

int VtermScreen::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtermScreen::cursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

std::string cp437ForVterm(std::string_view bytes, bool nulIsAGlyph) {
  std::string out;
  for (const char c : bytes) {
    // Where char is signed, bytes from 0x80 up would be negative; the cast keeps them 128 to 255.
    const auto ch = static_cast<uint8_t>(c);
    const bool acted = ch == 7 || ch == 8 || ch == 9 || ch == 10 || ch == 13 || ch == 27;
    if (acted || (ch == 0 && !nulIsAGlyph)) {
      out += c;
    } else {
      appendCp437AsUtf8(out, ch);
    }
  }
  return out;
}

}  // namespace quorel::testing
