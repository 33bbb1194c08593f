// The columns of the printed page: the printer's own measure, fixed by the
// pre-aligned paper, not the screen's.
#pragma once

namespace qrv {

inline constexpr int printer_width = 80;

}  // namespace qrv
