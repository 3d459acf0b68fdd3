// What the door needs of the sysop's own terminal: to be shown the local
// screen.  The real one draws on a terminal; a door without one runs
// headless and keeps the grid all the same.
#pragma once

namespace quorel {

class LocalScreen;

class SysopDisplay {
 public:
  virtual ~SysopDisplay() = default;
  // Brings the sysop's view up to date with `screen`.
  virtual void present(LocalScreen& screen) = 0;
};

}  // namespace quorel
