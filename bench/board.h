// A board's folders for one run of the door, in a scratch folder removed
// afterwards: the node's folder with the caller's drop file (DOOR.SYS, or a
// DOOR32.SYS naming the board's socket), and the game folder with the
// shipped screens, the node's configuration file and, when given, the
// week's player.dat.
#pragma once

#include <filesystem>
#include <string>

namespace vexlot::bench {

// The descriptor a socket board's DOOR32.SYS names.
inline constexpr int kSocketHandle = 5;

enum class DropFile { kDoorSys, kDoor32SysSocket };

class Board {
 public:
  // `turns` a day: the scripted visit's 25, or enough for a long one.
  explicit Board(int turns = 25, DropFile drop = DropFile::kDoorSys);
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path node() const { return root_ / "node1"; }
  std::filesystem::path game() const { return root_ / "vexlot"; }
  // Where the door's standard error goes.
  std::filesystem::path errFile() const { return root_ / "vexlot.err"; }
  // The week's players, as the file's bytes.
  void putPlayers(const std::string& playerFile) const;

 private:
  std::filesystem::path root_;
};

}  // namespace vexlot::bench
