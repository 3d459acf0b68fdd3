// The forms every drop-file writer puts numbers and flags in.
#include "door/dropfile/write_forms.h"

#include <gtest/gtest.h>

namespace quorel {
namespace {

TEST(WriteForms, NumbersWithAndWithoutSignSpace) {
  const struct {
    int64_t value;
    const char* plain;
    const char* signSpace;
  } cases[] = {{45, "45", " 45"}, {0, "0", " 0"}, {-1, "-1", "-1"}, {100, "100", " 100"}};
  for (const auto& c : cases) {
    EXPECT_EQ(numberForm(c.value), c.plain);
    EXPECT_EQ(signSpaceForm(c.value), c.signSpace);
  }
  EXPECT_EQ(yesNoForm(true), "Y");
  EXPECT_EQ(yesNoForm(false), "N");
}

// A number the door could not hold goes back as the board wrote it, unless
// the door changed the field; one it holds goes back as the field is now.
TEST(WriteForms, AFieldTooLargeForTheDoorGoesBackWhole) {
  EXPECT_EQ(fieldNumberForm(int16_t{32767}, "40000"), "40000");
  EXPECT_EQ(fieldNumberForm(int16_t{12}, "40000"), "12") << "changed by the door";
  EXPECT_EQ(fieldNumberForm(int16_t{7}, " 6"), "7");
  EXPECT_EQ(fieldNumberForm(int32_t{2147483647}, "99999999999"), "99999999999");
  EXPECT_EQ(keptNumberForm("  65536 kb"), "65536");
  EXPECT_EQ(keptNumberForm(""), "0");
  EXPECT_EQ(keptNumberForm("-2.5"), "-2");
}

}  // namespace
}  // namespace quorel
