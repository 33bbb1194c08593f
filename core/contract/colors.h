// The PC text colours the workflow sets, by their names (0-15 are the
// sixteen PC text colours; the background is always black).
#pragma once

namespace qrv::colors {

inline constexpr int cyan = 3;
inline constexpr int light_grey = 7;
inline constexpr int light_blue = 9;
inline constexpr int light_green = 10;
inline constexpr int light_cyan = 11;
inline constexpr int light_red = 12;
inline constexpr int light_magenta = 13;
inline constexpr int bright_white = 15;

}  // namespace qrv::colors
