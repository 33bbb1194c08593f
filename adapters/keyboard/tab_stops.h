// The PC's tab stops: every eighth column.
#pragma once

#include <cstddef>

namespace qrv {

inline constexpr std::size_t tab_width = 8;

// Spaces from `column` (0-based) to the next tab stop: 1 to 8.
constexpr std::size_t spaces_to_tab_stop(std::size_t column) { return tab_width - column % tab_width; }

}  // namespace qrv
