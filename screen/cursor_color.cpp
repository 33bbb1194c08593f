/*
 * Tells whether an rxvt-type terminal's first colour field is exactly 0: "0;15" gives true, "15;0"
 * false.
 */
#include "screen/cursor_color.h"

#include <string_view>

namespace qrv {

bool cursor_lost_on_black(const char* term, const char* colorfgbg) {
  if (term == nullptr || colorfgbg == nullptr || !std::string_view(term).starts_with("rxvt")) return false;
  const std::string_view colors(colorfgbg);
  return colors.substr(0, colors.find(';')) == "0";
}

}  // namespace qrv
