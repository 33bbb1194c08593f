// The cursor's colour on terminals that would hide it on the black screen.
// rxvt-unicode draws its cursor in the terminal's foreground colour unless
// it is given one (a quirk of the terminal), and tells its programs that
// colour in COLORFGBG ("fg;bg" or "fg;default;bg", palette numbers). On its
// default colours (black on white) that is black, lost on the program's
// black screen: the cursor is then set light while the program draws, and
// black again when the terminal is given back.
#pragma once

#include <string_view>

namespace qrv {

// True when the terminal draws its cursor in the foreground colour and
// `colorfgbg` (COLORFGBG; null when unset) says that is black.
bool cursor_lost_on_black(bool cursor_in_foreground_color, const char* colorfgbg);

// OSC 12 with palette colours: bright white, and the foreground's black.
inline constexpr std::string_view light_cursor = "\x1b]12;15\a";
inline constexpr std::string_view black_cursor = "\x1b]12;0\a";

}  // namespace qrv
