#include "game/local_demo.h"

#include "door/attributes.h"

namespace vexlot {

using quorel::Door;

void drawLocalDemo(Door& door) {
  door.CLRSCR(0);
  door.BIGTEXT("VEXLOT", "", 2, 17, quorel::MAKEATTR(14, 0));
  door.DISPTEXT("{The slot machine of the weekly contest{", {.fg = 7, .row = 11, .centre = 1});
  door.DISPTEXT("Bright:  ~blue~  `green`  @cyan@  ^red^  |magenta|  {yellow{  }white}",
                {.fg = 7, .row = 13, .col = 8});
  door.DISPTEXT("Dark:    *~blue~  *`green`  *@cyan@  *^red^  *|magenta|  *{brown{  *}grey}",
                {.fg = 7, .row = 14, .col = 8});
  door.DISPTEXT("Blink:   %}JACKPOT}  %*^dark red^", {.fg = 7, .row = 15, .col = 8});
  door.DISPTEXT("~Cherries~ pay ^on^ eight }lines}: @\xDB\xDB{\xDB\xDB{\xDB\xDB@",
                {.fg = 10, .row = 17, .centre = 1});
  door.DISPTEXT("The game itself is not wired up yet: this screen shows the door's output.",
                {.fg = 8, .row = 20, .centre = 1});
  door.DISPTEXT(" Press (%}ENTER}) to Continue ", {.fg = 12, .row = 23, .centre = 1});
}

}  // namespace vexlot
