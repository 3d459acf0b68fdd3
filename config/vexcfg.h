// vexcfg: the dialogue that writes the game's configuration file.
//
// The sysop answers nine questions: the file's name, then its eight lines
// (drop file, BBS name, sysop's first and last name, turns per day, the two
// bulletins, make-up games).  The dialogue works on streams, so that the
// program's edge decides what is a terminal and tests can drive it with
// strings.
#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace vexcfg {

struct Answers {
  std::string fileName;
  std::array<std::string, 8> lines;  // the file's lines 1 to 8
};

struct Style {
  // Clear the screen and show everything in bright green on black, as ANSI
  // sequences.
  bool colour = false;
  // Write a line end after each answer: nobody else does when the answers do
  // not come from a terminal, which echoes the sysop's Enter.
  bool endAnswerLines = false;
};

// What the dialogue makes of one typed line: the CR of a DOS line end and
// the blanks at either end dropped.  Nothing when it holds a comma, which the
// dialogue refuses ("Redo from start").
std::optional<std::string> acceptedAnswer(std::string_view typed);

// Line `index` (0 to 7) of the file for an accepted answer: an empty one
// stands for the line's default (25 turns, 0 make-up games, else empty).
std::string lineFromAnswer(size_t index, std::string answer);

// Runs the dialogue; nothing when the input ends before the last answer.
std::optional<Answers> askQuestions(std::istream& in, std::ostream& out, const Style& style);

// What puts the sysop's terminal back to its own colours at the end.
std::string_view screenEnd(const Style& style);

// The file's bytes: the eight lines, each ended by CR LF.
std::string configFileText(const Answers& answers);

// The message for a file that could not be written: from the errno of the
// failed call, or "Bad file name" for an empty name.
std::string_view writeErrorText(std::string_view fileName, int err);

// The message when the input ends in the middle of the questions.
inline constexpr std::string_view kInputEndedText = "Input past end";

}  // namespace vexcfg
