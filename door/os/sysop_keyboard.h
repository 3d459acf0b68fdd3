// The sysop's keyboard, read the way the PC's keyboard was: a read that
// never waits and gives "" (no key), one character, or character 0 followed
// by the scan code of an extended key (arrows, Home, F1 to F10, Alt-X ...).
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace quorel {

class SysopKeyboard {
 public:
  virtual ~SysopKeyboard() = default;
  virtual std::string readKey() = 0;
  // The descriptor to wait on for keys, or -1.
  virtual int pollFd() const { return -1; }
  // How soon a key held back is decided (a lone Escape may still be the
  // start of a sequence), so that a wait wakes for it; nothing when no key
  // is held.
  virtual std::optional<std::chrono::microseconds> keyDecidedIn() const { return std::nullopt; }
  // The terminal has gone: its input ended or failed (the window was closed,
  // the sysop's connection dropped).  No key will ever come again.
  virtual bool ended() const { return false; }
};

}  // namespace quorel
