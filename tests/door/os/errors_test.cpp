#include "door/os/errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace quorel {
namespace {

// The numbers the door's handlers and the sysop's log rely on.
TEST(Errors, ErrnoBecomesTheDoorsErrorNumber) {
  struct Case {
    int err;
    int16_t number;
  };
  const Case cases[] = {
      {ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 70}, {ENOSPC, 61},
      {EDQUOT, 61}, {EISDIR, 75},  {EIO, 57},    {12345, 57},  // unknown: a device I/O error
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    EXPECT_EQ(errorNumberFromErrno(c.err), c.number);
  }
  try {
    throwErrno(ENOSPC, 7, "writing player.dat");
    FAIL();
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), kDiskFull);
    EXPECT_EQ(e.location(), 7);
    EXPECT_NE(e.detail().find("player.dat"), std::string::npos);
  }
}

}  // namespace
}  // namespace quorel
