#include "board.h"

#include <stdlib.h>

#include <fstream>
#include <string>
#include <system_error>

namespace vexlot::bench {

namespace fs = std::filesystem;

Board::Board(int turns, DropFile drop) {
  std::string dir = (fs::temp_directory_path() / "vexlot-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  root_ = dir;
  fs::create_directories(node());
  fs::create_directories(game());
  const fs::path source = VEXLOT_SOURCE_DIR;
  const bool socket = drop == DropFile::kDoor32SysSocket;
  const fs::path dropFile = node() / (socket ? "DOOR32.SYS" : "DOOR.SYS");
  if (socket) {
    // Comm type 2 and the handle, the speed, the board, the caller's record,
    // real name and alias, security, minutes left, ANSI, node 1.
    std::ofstream(dropFile, std::ios::binary)
        << "2\r\n"
        << kSocketHandle
        << "\r\n38400\r\nBench BBS\r\n14\r\nBench Caller\r\nbench\r\n50\r\n45\r\n1\r\n1\r\n";
  } else {
    fs::copy_file(source / "bench/board/DOOR.SYS", dropFile);
  }
  for (const char* screen : {"intro.ans", "jack.ans", "slot.ans", "odds.ans", "instr.ans"})
    fs::copy_file(source / "assets" / screen, game() / screen);
  // The drop file, the board's name, the sysop's names, the turns a day,
  // the two bulletins, no make-up games.
  std::ofstream(game() / "node1.cfg", std::ios::binary)
      << dropFile.string() << "\r\nBench BBS\r\nJoe\r\nSysop\r\n"
      << turns << "\r\ntopten.ans\r\ntopten.txt\r\n0\r\n";
}

void Board::putPlayers(const std::string& playerFile) const {
  std::ofstream(game() / "player.dat", std::ios::binary) << playerFile;
}

Board::~Board() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

}  // namespace vexlot::bench
