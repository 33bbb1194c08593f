#include <gtest/gtest.h>

#include "console/clock.h"

namespace qrv {
namespace {

struct TimeCase {
  LocalTime time;
  const char* text;
};

class TimeText : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeText, RoundsToTheNearestSecondWithinTheDay) {
  EXPECT_EQ(format_time(GetParam().time), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Rounding, TimeText,
    ::testing::Values(TimeCase{{2026, 1, 2, 8, 5, 3, 0}, "08:05:03"},
                      TimeCase{{2026, 1, 2, 8, 5, 3, 49}, "08:05:03"},
                      TimeCase{{2026, 1, 2, 8, 5, 3, 50}, "08:05:04"},
                      TimeCase{{2026, 1, 2, 8, 5, 59, 49}, "08:05:59"},
                      TimeCase{{2026, 1, 2, 8, 5, 59, 50}, "08:06:00"},
                      TimeCase{{2026, 1, 2, 8, 59, 59, 50}, "09:00:00"},
                      TimeCase{{2026, 1, 2, 23, 59, 58, 50}, "23:59:59"},
                      TimeCase{{2026, 1, 2, 23, 59, 59, 49}, "23:59:59"},
                      TimeCase{{2026, 1, 2, 23, 59, 59, 50}, "23:59:59"},
                      TimeCase{{2026, 1, 2, 23, 59, 59, 99}, "23:59:59"},
                      TimeCase{{2026, 1, 3, 0, 0, 0, 0}, "00:00:00"}));

TEST(DateText, MonthDayYearWithLeadingZeros) {
  EXPECT_EQ(format_date({2026, 3, 7, 23, 59, 59, 99}), "03-07-2026");
  EXPECT_EQ(format_date({987, 12, 31, 0, 0, 0, 0}), "12-31-0987");
}

TEST(SystemClock, ReadsAPlausibleLocalTime) {
  const LocalTime now = SystemClock().now();
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.hundredths, 0);
  EXPECT_LT(now.hundredths, 100);
  EXPECT_EQ(format_time(now).size(), 8u);
}

}  // namespace
}  // namespace qrv
