// The local date and time, and their texts on screen and paper.
#pragma once

#include "contract/text.h"

namespace qrv {

struct LocalTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// The wall clock in the local time zone.
class LocalClock {
 public:
  virtual ~LocalClock() = default;
  virtual LocalTime now() const = 0;
};

// "MM-DD-YYYY".
Text format_date(const LocalTime& time);
// "HH:MM:SS", rounded to the nearest second; never past 23:59:59, so a time
// read in the last half second of a day stays on that day.
Text format_time(const LocalTime& time);

}  // namespace qrv
