/*
 * Checks the text made from a LocalTime and the reading that SystemClock takes. The formatting
 * tests use fixed times, so their results depend on no clock or time zone. The clock test brackets
 * one reading between two calls to the C library and accepts a match with any second in that span.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "device_interfaces/local_clock.h"
#include "machine/system_clock.h"
#include "tests/support/named_case.h"

namespace qrv {
namespace {

struct TimeCase {
  const char* name;
  // Filled in the order year, month, day, hour, minute, second, hundredths.
  LocalTime time;
  const char* text;
};

class TimeText : public ::testing::TestWithParam<TimeCase> {};

// From 50 hundredths the second goes up and carries: 08:59:59 and 50 gives 09:00:00. At 23:59:59
// it stays, since a carry would show 00:00:00, the start of the day just ending.
TEST_P(TimeText, RoundsToTheNearestSecondWithinTheDay) { EXPECT_EQ(format_time(GetParam().time), GetParam().text); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rounding, TimeText,
    ::testing::Values(TimeCase{"whole_second", {2026, 1, 2, 8, 5, 3, 0}, "08:05:03"},
                      TimeCase{"49_hundredths", {2026, 1, 2, 8, 5, 3, 49}, "08:05:03"},
                      TimeCase{"50_hundredths_round_up", {2026, 1, 2, 8, 5, 3, 50}, "08:05:04"},
                      TimeCase{"end_of_minute_49", {2026, 1, 2, 8, 5, 59, 49}, "08:05:59"},
                      TimeCase{"carry_into_minutes", {2026, 1, 2, 8, 5, 59, 50}, "08:06:00"},
                      TimeCase{"carry_into_hours", {2026, 1, 2, 8, 59, 59, 50}, "09:00:00"},
                      TimeCase{"to_last_second", {2026, 1, 2, 23, 59, 58, 50}, "23:59:59"},
                      TimeCase{"last_second_49", {2026, 1, 2, 23, 59, 59, 49}, "23:59:59"},
                      TimeCase{"last_second_50_stays", {2026, 1, 2, 23, 59, 59, 50}, "23:59:59"},
                      TimeCase{"last_second_99_stays", {2026, 1, 2, 23, 59, 59, 99}, "23:59:59"},
                      TimeCase{"midnight", {2026, 1, 3, 0, 0, 0, 0}, "00:00:00"}),
    testing::case_name);
// clang-format on

TEST(DateText, MonthDayYearWithLeadingZeros) {
  // The 99 hundredths before midnight must not move the date on to 03-08.
  EXPECT_EQ(format_date({2026, 3, 7, 23, 59, 59, 99}), "03-07-2026");
  EXPECT_EQ(format_date({987, 12, 31, 0, 0, 0, 0}), "12-31-0987");
}

// The clock's reading is the local time the C library gives for the same
// second: one from the second before the reading to the second after it,
// which on a busy machine may be more than one apart.
TEST(SystemClock, ReadsTheLocalTimeOfThisSecond) {
  const std::time_t before = std::time(nullptr);
  const LocalTime now = SystemClock().now();
  const std::time_t after = std::time(nullptr);
  const auto is_local_time_of = [&](std::time_t second) {
    std::tm local{};
    localtime_r(&second, &local);
    // tm_year counts from 1900 and tm_mon from 0, so January 2026 is held as 126 and 0.
    return now.year == local.tm_year + 1900 && now.month == local.tm_mon + 1 && now.day == local.tm_mday &&
           now.hour == local.tm_hour && now.minute == local.tm_min && now.second == local.tm_sec;
  };
  bool read_in_time = false;
  // Both ends are included, so when before equals after that one second is still tried.
  for (std::time_t second = before; second <= after; ++second) read_in_time = read_in_time || is_local_time_of(second);
  EXPECT_TRUE(read_in_time) << format_date(now) << " " << format_time(now);
  // std::time gives whole seconds, so the hundredths can only be held to their range.
  EXPECT_GE(now.hundredths, 0);
  EXPECT_LT(now.hundredths, 100);
}

}  // namespace
}  // namespace qrv
