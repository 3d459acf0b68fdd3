// A terminal-model file that reaches into the game in the angled form: the
// build must refuse it too.
#include <string>
#include <game/game.h>
#include "door/terminal/local_screen.h"
