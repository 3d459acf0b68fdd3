#include "support/door_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "door/terminal/cp437.h"
#include "support/temp_dir.h"

namespace vexlot::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quorel::testing::VtermScreen;

std::string lines(const std::vector<std::string>& each, std::string_view end) {
  std::string text;
  for (const std::string& line : each) text += line + std::string(end);
  return text;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::string boardDoorSys(std::string_view port) {
  return std::string(port) +
         "\n38400\n8\n1\n38400\n"  // 1-5: port .. node .. locked speed
         "Y\nY\nY\nY\n"            // 6-9
         "Jane Caller\nSpringfield, IL\n555-555-0100\n555-555-0100\nSECRET\n"  // 10-14
         "20\n5\n12/19/25\n2700\n45\nGR\n24\nN\n"                // 15-22: minutes left on 19
         "ABCD\n0\n12/31/99\n7\nZ\n0\n0\n0\n999999\n01/01/80\n"  // 23-32
         "/bbs/node1/\n/bbs/data/\nJoe Sysop\nJane\n00:00\n"     // 33-37
         "Y\nY\nY\n7\n0\n12/19/25\n09:15\n21:40\n"               // 38-45
         "9999\n0\n0\n0\n\n0\n0\n";                              // 46-52
}

std::string boardDoor32Sys(int commType, int handle) {
  return lines({std::to_string(commType), std::to_string(handle), "38400", "Test BBS 1.0", "14",
                "Jane Caller", "janec", "50", "45", "1", "1"});
}

std::string vexlotProgram() {
  return VEXLOT_BINARY_DIR "/vexlot";
}
std::string vexcfgProgram() {
  return VEXLOT_BINARY_DIR "/vexcfg";
}

BoardFolders makeBoardFolders(const fs::path& root, std::string_view dropFile) {
  BoardFolders folders{root / "node1", root / "vexlot"};
  fs::create_directories(folders.node);
  fs::create_directories(folders.game);
  for (const char* screen : {"intro.ans", "jack.ans", "slot.ans", "odds.ans", "instr.ans"})
    fs::copy_file(fs::path(VEXLOT_SOURCE_DIR) / "assets" / screen, folders.game / screen);
  TempDir::write(folders.game / "node1.cfg",
                 lines({(folders.node / dropFile).string(), "Test BBS", "Joe", "Sysop", "25",
                        "topten.ans", "topten.txt", "0"}));
  return folders;
}

Child::~Child() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void Child::start(const std::string& program, const std::vector<std::string>& args,
                  const fs::path& cwd, int terminal, int inFd, int outFd, const fs::path& errFile,
                  const std::function<void()>& beforeExec) {
  // A board's door gets little of its environment; the sanitizers' settings
  // go along for a sanitized build.
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  for (const char* name : {"TZ", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  env.insert(env.end(), environment_.begin(), environment_.end());
  pid_ = ::fork();
  ASSERT_GE(pid_, 0);
  if (pid_ != 0) return;
  // The child: nothing here may return into the test.
  if (::chdir(cwd.c_str()) != 0) std::_Exit(126);
  if (terminal >= 0) {
    ::setsid();
    ::ioctl(terminal, TIOCSCTTY, 0);
    inFd = outFd = terminal;
  }
  const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(inFd, 0);
  ::dup2(outFd, 1);
  ::dup2(err, 2);
  // Nothing else of the test's: a pipe end left open here would never end.
  // A passed descriptor is first moved clear of every number wanted, kept
  // through the closing, then put in place.
  int clear = 3;
  for (const Passed& p : passed_) clear = std::max({clear, p.fd + 1, p.as + 1});
  std::vector<int> moved;
  for (const Passed& p : passed_) moved.push_back(::fcntl(p.fd, F_DUPFD, clear));
  for (int fd = 3; fd < 1024; ++fd)
    if (std::find(moved.begin(), moved.end(), fd) == moved.end()) ::close(fd);
  for (size_t i = 0; i < passed_.size(); ++i) {
    if (moved[i] < 0 || ::dup2(moved[i], passed_[i].as) < 0) std::_Exit(125);
    ::fcntl(passed_[i].as, F_SETFD, 0);
  }
  for (const int fd : moved) ::close(fd);
  if (beforeExec) beforeExec();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  ::execve(program.c_str(), argv.data(), envp.data());
  std::_Exit(127);
}

std::optional<int> Child::wait(Steady::time_point deadline,
                               const std::function<void()>& meanwhile) {
  // With nothing to do meanwhile, the wait is for the end itself: a pidfd
  // becomes readable when the program ends.
  const int ended =
      meanwhile || pid_ <= 0 ? -1 : static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  std::optional<int> code;
  for (;;) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    const auto now = Steady::now();
    if (now >= deadline) break;
    if (meanwhile) {
      meanwhile();
    } else if (ended >= 0) {
      pollfd p{.fd = ended, .events = POLLIN, .revents = 0};
      ::poll(
          &p, 1,
          static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count()));
    } else {
      ::usleep(10000);
    }
  }
  if (ended >= 0) ::close(ended);
  return code;
}

void Child::signal(int sig) const {
  if (pid_ > 0) ::kill(pid_, sig);
}

void Caller::pump() {
  const std::string got = pty_.drain(15ms);
  if (got.empty()) return;
  stream_ += got;
  screen_.feed(quorel::testing::cp437ForVterm(got));
  for (size_t at; (at = stream_.find("\x1b[6n", probed_)) != std::string::npos;) {
    probed_ = at + 4;
    pty_.type("\x1b[24;80R");
  }
}

bool Caller::waitFor(const std::function<bool(const VtermScreen&)>& shown,
                     std::chrono::milliseconds patience) {
  const auto deadline = Steady::now() + patience;
  for (;;) {
    pump();
    if (shown(screen_)) return true;
    if (Steady::now() >= deadline) return false;
  }
}

std::string Caller::dump() const {
  std::string text;
  for (int r = 1; r <= screen_.rows(); ++r) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", r);
    text += number + screen_.rowText(r) + "\n";
  }
  return text;
}

CommandRun runCommand(const std::vector<std::string>& args, const fs::path& folder,
                      const std::vector<std::string>& environment) {
  const fs::path outFile = folder / "command.out", errFile = folder / "command.err";
  const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  CommandRun run;
  {
    Child child;
    for (const std::string& nameValue : environment) child.addEnvironment(nameValue);
    child.start(vexlotProgram(), args, folder, -1, nothing, out, errFile);
    ::close(nothing);
    ::close(out);
    run.exitCode = child.wait(Steady::now() + kPatience, nullptr);
  }
  run.out = TempDir::read(outFile);
  run.err = TempDir::read(errFile);
  return run;
}

double amountOf(std::string_view text) {
  std::string digits;
  for (const char c : text)
    if (c != ',') digits += c;
  return digits.empty() ? -1 : std::stod(digits);
}

bool rowHas(const VtermScreen& s, int row, std::string_view text) {
  return s.rowText(row).find(text) != std::string::npos;
}

std::string fieldAt(const VtermScreen& s, int row, int col) {
  std::string text;
  for (int c = col; c <= s.cols(); ++c) {
    const char32_t ch = s.cell(row, c).ch;
    if (ch == U' ') break;
    text += quorel::testing::utf8(ch);
  }
  return text;
}

std::string screenAsAnsiArt(const VtermScreen& s) {
  std::string art = "\x1b[0m\x1b[2J";
  std::string last;
  for (int r = 1; r <= s.rows(); ++r) {
    art += "\x1b[" + std::to_string(r) + ";1H";
    for (int c = 1; c <= s.cols(); ++c) {
      const VtermScreen::CellView cell = s.cell(r, c);
      // A PC's colours: bold is the bright foreground.
      int fg = cell.fg < 0 ? 7 : cell.fg;
      if (cell.bold && fg < 8) fg += 8;
      int bg = cell.bg < 0 ? 0 : cell.bg & 7;
      if (cell.reverse) std::swap(fg, bg);
      std::string sgr = "\x1b[0;";
      if (fg >= 8) sgr += "1;";
      if (cell.blink) sgr += "5;";
      sgr += std::to_string(30 + (fg & 7)) + ";" + std::to_string(40 + (bg & 7)) + "m";
      if (sgr != last) art += last = sgr;
      art += static_cast<char>(quorel::unicodeToCp437(cell.ch).value_or('?'));
    }
  }
  return art + "\x1b[0m";
}

void saveScreenAsAnsiArt(const VtermScreen& s, const char* name) {
  const char* dir = std::getenv("VEXLOT_SCREENSHOT_DIR");
  if (dir == nullptr || *dir == '\0') return;
  std::ofstream(fs::path(dir) / name, std::ios::binary) << screenAsAnsiArt(s);
}

int minuteOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return local.tm_hour * 60 + local.tm_min;
}

}  // namespace vexlot::testing
