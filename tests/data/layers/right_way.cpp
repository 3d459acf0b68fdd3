// A terminal-model file that keeps to its room.
#include <string>
#include "door/terminal/local_screen.h"
