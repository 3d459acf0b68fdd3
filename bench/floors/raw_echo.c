/* The least a door can do for a key: its terminal in raw mode, each byte
   read written straight back, and a blocking read while nothing comes.  The
   bench's floor for the echo and for the idle door. */
#include <termios.h>
#include <unistd.h>

int main(void) {
  struct termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  }
  char bytes[256];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n <= 0) return 0;
    if (write(STDOUT_FILENO, bytes, (size_t)n) != n) return 1;
  }
}
