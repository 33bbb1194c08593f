// The control strings of the terminal's own entry that the screens are
// drawn with, each as it is sent: parameters filled in, padding as the
// line's speed needs. Where an entry's cursor strings are ECMA-48's, as on
// every ANSI terminal, they are made here rather than looked up: the same
// strings, with the counts the entry's parameter strings take.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screen/screen_model.h"

namespace qrv {

namespace ecma48 {
// The control sequence introducer.
inline const std::string csi = "\x1b[";
}  // namespace ecma48

// SGR's number for an ANSI foreground colour (0-15): 30-37, then 90-97.
constexpr int sgr_foreground_number(int ansi_color) { return ansi_color < 8 ? 30 + ansi_color : 82 + ansi_color; }

struct ControlStrings {
  // Each is empty where the entry lacks it.
  std::string home;             // home
  std::string carriage_return;  // cr
  std::string right_one;        // cuf1
  std::string left_one;         // cub1
  std::string up_one;           // cuu1
  std::string clear_screen;     // clear: the cursor goes home with it
  std::string hide_cursor;      // civis
  std::string show_cursor;      // cnorm
  std::string scroll_forward;   // ind, at the scroll region's last row
  std::string keypad_on;        // smkx: the keys send what the entry lists
  std::string keypad_off;       // rmkx
  std::string attributes_off;   // sgr0
  std::string bold;             // bold
  std::string blink;            // blink
  // setaf for the eight ANSI colours, then the eight bright ones where the
  // entry has sixteen; setab for black.
  std::array<std::string, 16> foreground;
  std::string black_background;

  // ECMA-48's forms of the entry's strings.
  bool ansi_cursor_address = false;  // cup is CSI row;column H
  bool ansi_moves = false;           // cuf, cub, cuu and cud are CSI n C, D, A and B
  bool ansi_scroll_region = false;   // csr is CSI top;bottom r
  // cup for each cell of rows 0-24, row by row, where it is not ECMA-48's.
  std::string cursor_addresses;
  std::vector<std::uint16_t> cursor_address_ends;

  // What an xterm's entry gives.
  static ControlStrings ansi();

  bool addresses_cursor() const { return ansi_cursor_address || !cursor_address_ends.empty(); }
  bool hides_cursor() const { return !hide_cursor.empty() && !show_cursor.empty(); }
  bool scroll_region() const { return ansi_scroll_region && !scroll_forward.empty(); }
  bool has_colors() const { return !foreground[7].empty() && !black_background.empty(); }
  bool has_sixteen_colors() const { return has_colors() && !foreground[15].empty(); }
  // Colours, or at least bold for the intensity.
  bool shows_intensity() const { return has_colors() || !bold.empty(); }

  // The cursor to `to`, by cup.
  std::string cursor_address(Position to) const;
  // The cursor `count` cells along one way, by the entry's one-step or
  // parameter string; nullopt where the entry has neither.
  std::optional<std::string> right(int count) const;
  std::optional<std::string> left(int count) const;
  std::optional<std::string> up(int count) const;
  std::optional<std::string> down(int count) const;
  // Every attribute off.
  std::string reset_attributes() const;
  // The scroll region set to rows 0-23, and back to the whole screen.
  std::string scroll_region_of_rows() const;
  std::string whole_screen_region() const;
};

}  // namespace qrv
