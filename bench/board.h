// A board's folders for one run of the door, in a scratch folder removed
// afterwards: the node's folder with the caller's DOOR.SYS, and the game
// folder with the shipped screens and the node's configuration file.
#pragma once

#include <filesystem>

namespace vexlot::bench {

class Board {
 public:
  // `turns` a day: the scripted visit's 25, or enough for a long one.
  explicit Board(int turns = 25);
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path node() const { return root_ / "node1"; }
  std::filesystem::path game() const { return root_ / "vexlot"; }
  // Where the door's standard error goes.
  std::filesystem::path errFile() const { return root_ / "vexlot.err"; }

 private:
  std::filesystem::path root_;
};

}  // namespace vexlot::bench
