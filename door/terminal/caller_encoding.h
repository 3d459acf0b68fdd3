// How the caller's terminal takes the door's characters.  The door thinks in
// code page 437 throughout (its screens, its local copy, its bulletins); only
// the caller's line translates.
#pragma once

#include <string_view>

namespace quorel {

enum class CallerEncoding {
  kCp437,  // the bytes as they are: a PC's terminal, SyncTERM, a board that translates itself
  kUtf8,   // every glyph as its UTF-8: a modern terminal on a board that passes bytes through
  // The glyphs of codes 128-255 as UTF-8 and codes below 128 as they are:
  // for a board that decodes the door's UTF-8 and encodes it again for a
  // code-page-437 caller, which keeps codes below 128 as they are and has
  // no code for the control glyphs' Unicode (ENiGMA½ with encoding utf8).
  kUtf8HighHalf,
};

// Five characters for the sysop's status line: "CP437", "UTF-8", "UTF8H".
std::string_view encodingLabel(CallerEncoding encoding);

}  // namespace quorel
