// The size of the screen the workflow draws on, the PC's text screen: the
// program's sizes and counts of rows and columns derive from these, and so
// do the tests' (the bench reads them from here too).
#pragma once

namespace qrv {

inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;
// Rows 1-24 scroll; the last row stays blank, so a terminal of one row
// fewer shows the whole screen.
inline constexpr int scrolling_rows = screen_rows - 1;

}  // namespace qrv
