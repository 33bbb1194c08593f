// Which terminals would hide their cursor on the black screen, by their
// entries and COLORFGBG, and the colour sequences a run sends them: light
// while drawing, black when the terminal is given back, and nothing to any
// other terminal.
#include "screen/cursor_color.h"

#include <gtest/gtest.h>

#include "terminfo/terminal_description.h"

namespace qrv::testing {
namespace {

struct Environment {
  const char* term;
  const char* colorfgbg;
  bool lost;
};

TEST(CursorColor, OnlyRxvtOnABlackForegroundLosesItsCursor) {
  for (const Environment& case_ : {
           Environment{"rxvt-unicode-256color", "0;default;15", true},  // its defaults
           Environment{"rxvt-unicode", "0;15", true},
           Environment{"rxvt-unicode-256color", "15;default;0", false},        // white on black
           Environment{"rxvt-unicode-256color", "default;default;15", false},  // a colour of its own
           Environment{"rxvt-unicode-256color", nullptr, false},
           Environment{"rxvt-unicode-256color", "", false},
           Environment{"rxvt-unicode-256color", "07;0", false},
           Environment{"xterm-256color", "0;default;15", false},  // draws a cursor of its own
           Environment{nullptr, "0;default;15", false},
       })
    EXPECT_EQ(cursor_lost_on_black(read_terminal_description(case_.term).cursor_in_foreground_color, case_.colorfgbg),
              case_.lost)
        << (case_.term ? case_.term : "no TERM") << " " << (case_.colorfgbg ? case_.colorfgbg : "no COLORFGBG");
}

}  // namespace
}  // namespace qrv::testing
