/*
 * Formats a local time as fixed-width text, the time rounded to the nearest second.
 */
#include "device_interfaces/local_clock.h"

#include <cstdio>

namespace qrv {

Text format_date(const LocalTime& time) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", time.month % 100, time.day % 100, time.year % 10000);
  return text;
}

Text format_time(const LocalTime& time) {
  int seconds = (time.hour * 60 + time.minute) * 60 + time.second;
  constexpr int last_second_of_day = 24 * 60 * 60 - 1;
  // 12:59:59 with 50 hundredths becomes 13:00:00, but 23:59:59 stays, since rounding up would show
  // 24:00:00.
  if (time.hundredths >= 50 && seconds < last_second_of_day) ++seconds;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60);
  return text;
}

}  // namespace qrv
