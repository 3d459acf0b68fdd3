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
  // Someone sees it now: the status lines are kept fresh for them.  A
  // node's monitor with nobody attached is no reason to wake.
  virtual bool watched() const { return true; }
};

}  // namespace quorel
