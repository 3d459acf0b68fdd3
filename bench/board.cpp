#include "board.h"

#include <stdlib.h>

#include <fstream>
#include <string>
#include <system_error>

namespace vexlot::bench {

namespace fs = std::filesystem;

Board::Board(int turns) {
  std::string dir = (fs::temp_directory_path() / "vexlot-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  root_ = dir;
  fs::create_directories(node());
  fs::create_directories(game());
  const fs::path source = VEXLOT_SOURCE_DIR;
  fs::copy_file(source / "bench/board/DOOR.SYS", node() / "DOOR.SYS");
  for (const char* screen : {"intro.ans", "jack.ans", "slot.ans", "odds.ans", "instr.ans"})
    fs::copy_file(source / "assets" / screen, game() / screen);
  // The drop file, the board's name, the sysop's names, the turns a day,
  // the two bulletins, no make-up games.
  std::ofstream(game() / "node1.cfg", std::ios::binary)
      << (node() / "DOOR.SYS").string() << "\r\nBench BBS\r\nJoe\r\nSysop\r\n"
      << turns << "\r\ntopten.ans\r\ntopten.txt\r\n0\r\n";
}

Board::~Board() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

}  // namespace vexlot::bench
