// A pseudo-terminal pair for tests of code that takes over a terminal: the
// code under test gets the terminal end, the test reads what was written to
// it from the other end and types into it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include <termios.h>

namespace quorel::testing {

class PseudoTerminal {
 public:
  explicit PseudoTerminal(int rows = 25, int cols = 80);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The terminal's end, as a program would have it on standard input and
  // output.
  int terminalFd() const { return terminal_; }

  termios modes() const;
  void setModes(const termios& modes);
  void resize(int rows, int cols);

  // Keys typed at the terminal.
  void type(std::string_view bytes);

  // What was written to the terminal, until `marker` has come (included), or
  // `timeout` has passed.
  std::string readUntil(std::string_view marker,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Everything written so far: reads until nothing more comes for `quiet`.
  std::string drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(100));

  // Closes the other end, as a terminal window closing or a telnet session
  // ending does: the terminal's session gets SIGHUP, its reads fail.  Typing
  // and reading do nothing after it.
  void closeOtherEnd();

 private:
  int controller_ = -1;  // the other end: what a terminal emulator holds
  int terminal_ = -1;
};

// Whether two sets of modes are the same, field by field.
bool sameModes(const termios& a, const termios& b);

}  // namespace quorel::testing
