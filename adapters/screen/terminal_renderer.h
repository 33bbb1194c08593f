// Draws the screen model with the terminal's own control strings and
// minimal output: only the cells that changed, scrolling through the scroll
// region of rows 1-24 where the terminal has one, the cheapest cursor moves.
// Writes nothing to the terminal: what it is known to show goes in, and is
// brought up to the wanted frame, and the bytes that make it show that
// frame come out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "charset/cp437_codec.h"
#include "screen/control_strings.h"
#include "screen/screen_model.h"

namespace qrv {

// What the terminal is known to show; nullopt where it is not known.
struct TerminalView {
  // a cell not known has glyph '\0'
  ScreenImage cells;
  std::optional<Position> cursor;  // column 0-79
  std::optional<int> color;        // the colour its attributes are set to
  std::optional<bool> cursor_visible;

  // A terminal the program has not drawn on yet.
  static TerminalView unknown();
  bool nothing_known() const;
};

struct Frame {
  const ScreenImage& cells;
  Position cursor;
  bool cursor_visible;
};

// How the terminal shows the sixteen PC colours: in sixteen colours of
// its own (90-97 for the bright ones); in eight, the bright ones as bold,
// as such terminals show intensity; or without colour, intensity alone as
// bold, as the PC's own monochrome screen showed it.
enum class Palette { sixteen, eight, monochrome };

// What the terminal can do that the drawing relies on.
struct DrawingRules {
  // Rows drawn: 25, or 24 on a terminal of 24 rows (row 25 is always blank).
  int rows = screen_rows;
  // Erases fill with the current background (terminfo's bce). Without it
  // the black background comes only from the cells written, so erased and
  // scrolled-in cells are written again as spaces.
  bool erase_in_color = true;
  // The terminal's cursor is black unless it is given a colour: it is made
  // light while the screen is the program's (see cursor_color.h).
  bool light_cursor = false;
  Palette palette = Palette::sixteen;
  // The strings the drawing is sent in. Without a scroll region scrolled
  // rows are redrawn; without a way to hide the cursor it stays as it is.
  ControlStrings strings = ControlStrings::ansi();
  // Writing the terminal's bottom right cell scrolls it (am without xenl).
  bool scrolls_at_last_cell = false;
  // The last row and column drawn are the terminal's own last ones. With
  // the above, their cell is never written.
  bool ends_at_terminals_corner = false;
};

// Bytes that take the terminal from `view` to `wanted`, given that the
// model scrolled rows 1-24 up `scrolls` times since `view` was drawn;
// `view` becomes what the terminal then shows.
// A terminal of which nothing is known is cleared whole first: what it
// showed goes, beyond the 80 x 25 cells too.
std::string render_update(TerminalView& view, const Frame& wanted, std::uint64_t scrolls, const Cp437Codec& codec,
                          const DrawingRules& rules = {});

// Attributes and scroll region reset, the cursor visible at `position`: the
// terminal ready for the shell (only what `rules` says it has).
std::string give_back_sequence(Position position, const DrawingRules& rules = {});

// The attributes for a PC colour on black, as `palette` shows it, from
// every attribute unknown.
std::string color_sequence(int color, Palette palette = Palette::sixteen,
                           const ControlStrings& strings = ControlStrings::ansi());

}  // namespace qrv
