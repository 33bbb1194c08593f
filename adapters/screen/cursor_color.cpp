/*
 * Tests whether COLORFGBG's first field is exactly black's number.
 */
#include "screen/cursor_color.h"

#include <string_view>

namespace qrv {

bool cursor_lost_on_black(bool cursor_in_foreground_color, const char* colorfgbg) {
  if (!cursor_in_foreground_color || colorfgbg == nullptr) return false;
  const std::string_view colors(colorfgbg);
  // "0;default;15" yields "0"; with no ';' the whole text is compared.
  return colors.substr(0, colors.find(';')) == "0";
}

}  // namespace qrv
