/*
 * Reads the real-time clock once and splits it into local calendar fields and hundredths.
 */
#include "machine/system_clock.h"

#include <ctime>

namespace qrv {

LocalTime SystemClock::now() const {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm counts years from 1900 and months from 0; 987,654,321 ns gives 98.
  return LocalTime{local.tm_year + 1900,
                   local.tm_mon + 1,
                   local.tm_mday,
                   local.tm_hour,
                   local.tm_min,
                   local.tm_sec,
                   static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace qrv
