// Page options for a printer with a driver, which lays text out on its own
// sheets: chosen from the sheet's size so that one sheet holds exactly one
// 66-line copy of 80 columns, as the pre-aligned paper of a line printer.
// Used by cups/ alone, and kept here, where it and its tests need no
// libcups.
#pragma once

#include "contract/printer.h"
#include "printer/printer_width.h"

namespace qrv {

// Sizes in points (1/72 inch).
struct Sheet {
  double width;
  double length;
  double hardware_left = 0, hardware_right = 0, hardware_top = 0, hardware_bottom = 0;
};

// cpi, lpi and the margins (page-left, page-right, page-top, page-bottom) a
// text filter lays the page out with: whole columns are (width - left -
// right) / 72 * cpi, whole lines (length - top - bottom) / 72 * lpi.
struct PageLayout {
  double characters_per_inch;
  double lines_per_inch;
  int left, right, top, bottom;
};

PageLayout layout_for(const Sheet& sheet);

}  // namespace qrv
