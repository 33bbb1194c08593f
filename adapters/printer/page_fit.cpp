#include "printer/page_fit.h"

#include <algorithm>

namespace qrv {

namespace {

// The whole numbers at or below and at or above `x`, computed here rather
// than by libm, which the program would map for these two calls alone.
int floor_of(double x) {
  const int whole = static_cast<int>(x);
  return whole > x ? whole - 1 : whole;
}
int ceil_of(double x) {
  const int whole = static_cast<int>(x);
  return whole < x ? whole + 1 : whole;
}

// The pitch a line printer has (10 characters and 6 lines an inch), or the
// finer one, in hundredths, that `count` needs within `room` points.
double pitch_for(int count, double room, double usual) {
  const double needed = ceil_of(count * 72.0 / room * 100.0) / 100.0;
  return std::max(usual, needed);
}

struct Span {
  int before, after;
};

// A pitch and the margins around the units it lays out.
struct Fit {
  double pitch;
  Span margins;
};

// `count` units of `pitch` to the inch on `size` points, with the margins
// around them: the rest split evenly in whole points, never inside the
// hardware's (whole points too). A point of room is kept beyond the last
// unit, so that a filter's rounding never loses it.
Fit fit(int count, double usual_pitch, double size, double hardware_before, double hardware_after) {
  const int least_before = ceil_of(hardware_before);
  const int least_after = ceil_of(hardware_after);
  constexpr double slack = 1;
  const double pitch = pitch_for(count, size - least_before - least_after - slack, usual_pitch);
  const double rest = size - count * 72.0 / pitch - slack;
  const int before = std::max(floor_of(rest / 2), least_before);
  const int after = std::max(floor_of(rest - before), least_after);
  return Fit{pitch, Span{before, after}};
}

}  // namespace

PageLayout layout_for(const Sheet& sheet) {
  const Fit lines = fit(page_lines, 6, sheet.length, sheet.hardware_top, sheet.hardware_bottom);
  const Fit columns = fit(printer_width, 10, sheet.width, sheet.hardware_left, sheet.hardware_right);
  return PageLayout{columns.pitch,         lines.pitch,          columns.margins.before,
                    columns.margins.after, lines.margins.before, lines.margins.after};
}

}  // namespace qrv
