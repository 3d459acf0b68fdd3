// A terminal-model file that reaches into the platform: the build must refuse it.
#include "door/platform/errors.h"
#include "door/terminal/local_screen.h"
