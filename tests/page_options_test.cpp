// Tests of the web page's parameters read as options: each one on its own.
#include "app/page_options.h"

#include <gtest/gtest.h>

namespace grolk {
namespace {

// 45296.78 seconds are 12 hours, 34 minutes, 56 seconds and 78 hundredths, the last field of
// TimeOfDay.
TEST(PageOptionsTest, GoodParametersGiveTheirOptions) {
  const PageOptions page = ReadPageOptions({"--speed=35", "--seed=45296.78"});
  EXPECT_TRUE(page.complaints.empty());
  EXPECT_EQ(page.options.reading_speed, 35.0F);
  EXPECT_EQ(page.options.seed_time, (TimeOfDay{12, 34, 56, 78}));
}

// A speed of 0 lies just below the range and leaves its option unset, while the seed after it is
// still read.
TEST(PageOptionsTest, ABadParameterIsRefusedAloneWithTheCommandLinesMessage) {
  const PageOptions page = ReadPageOptions({"--speed=0", "--seed=45296.78"});
  ASSERT_EQ(page.complaints.size(), 1U);
  EXPECT_EQ(page.complaints[0], "grolk: invalid speed '0': give a number from 1 to 600");
  EXPECT_FALSE(page.options.reading_speed);
  EXPECT_EQ(page.options.seed_time, (TimeOfDay{12, 34, 56, 78}));
}

// An empty value is refused like a wrong one, and 86400 is the first second past the day. The line
// break in the value appears as "?" in the message, which keeps the complaint on one line.
TEST(PageOptionsTest, EveryBadParameterIsRefused) {
  const PageOptions page = ReadPageOptions({"--speed=", "--seed=86400\n"});
  ASSERT_EQ(page.complaints.size(), 2U);
  EXPECT_EQ(page.complaints[1],
            "grolk: invalid seed '86400?': give seconds since midnight, 0 to 86399.99");
  EXPECT_FALSE(page.options.reading_speed);
  EXPECT_FALSE(page.options.seed_time);
}

}  // namespace
}  // namespace grolk
