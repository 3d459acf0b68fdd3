/* Runs a program as its own child and, once it has ended, writes the
 * child's peak memory (ru_maxrss, in KiB) to a file:
 *     launcher OUT PROGRAM [ARG...]
 * A process's peak counts the pages it held before its execve, so a
 * program forked straight from the bench would carry the bench's pages in
 * its figure; forked from this small static program it carries almost
 * none.  Exits with the child's status (128 + the signal that ended it). */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fputs("usage: launcher OUT PROGRAM [ARG...]\n", stderr);
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) return 126;
  if (child == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  /* The hang-up that ends the child must not end the one who reports it. */
  signal(SIGHUP, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  int status = 0;
  struct rusage usage;
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 126;
  }
  FILE* out = fopen(argv[1], "w");
  if (out != NULL) {
    fprintf(out, "%ld\n", usage.ru_maxrss);
    fclose(out);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
