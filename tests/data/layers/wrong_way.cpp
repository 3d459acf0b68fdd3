// A terminal-model file that reaches into the OS: the build must refuse it.
#include "door/os/errors.h"
#include "door/terminal/local_screen.h"
