/* The least a program started for a caller can do: one byte out, then
   exit.  The bench's floor for the start, the peak memory and the system
   calls of a run. */
#include <unistd.h>

int main(void) {
  return write(STDOUT_FILENO, "*", 1) == 1 ? 0 : 1;
}
