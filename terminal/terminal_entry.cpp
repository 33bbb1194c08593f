/*
 * Turns a terminfo entry into the control strings, flags and key rule that drawing and key reading
 * work from. Capabilities are compared with the ECMA-48 sequences they may equal, and the ansi_
 * flags record where the compared ones match, beside the entry's own strings. Cursor addressing is
 * read first, and without it the other strings stay unset. An entry that cannot be read gives a
 * default description.
 */
#include "terminal/terminal_entry.h"

#include <cstdint>

#include "terminal/terminfo.h"

namespace qrv {

namespace {

using ecma48::csi;

// DEC's way to hide and show the cursor, where the entry's strings have it:
// the rest of them (its blinking, its shape) is left as the terminal has it.
std::string visibility(std::string sent, const char* dectcem) {
  return sent.find(dectcem) != std::string::npos ? std::string(dectcem) : sent;
}

// The entry's cup for each cell; all empty where one cannot be sent.
void read_cursor_addresses(const Terminfo& terminfo, ControlStrings& strings) {
  const auto ansi = [](int row, int column) {
    return csi + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  // Three cells stand for all: the first, the last and one between. Row 7, column 42 must come out
  // as 8;43, which shows up swapped numbers or a count from 0.
  strings.ansi_cursor_address =
      terminfo.sent(Terminfo::cup, 0, 0) == ansi(0, 0) && terminfo.sent(Terminfo::cup, 7, 42) == ansi(7, 42) &&
      terminfo.sent(Terminfo::cup, screen_rows - 1, screen_columns - 1) == ansi(screen_rows - 1, screen_columns - 1);
  if (strings.ansi_cursor_address || terminfo.string(Terminfo::cup) == nullptr) return;
  for (int row = 0; row < screen_rows; ++row)
    for (int column = 0; column < screen_columns; ++column) {
      const std::string address = terminfo.sent(Terminfo::cup, row, column);
      if (address.empty()) {
        strings.cursor_addresses.clear();
        strings.cursor_address_ends.clear();
        return;
      }
      strings.cursor_addresses += address;
      // Each number is where a cell's address ends in the joined string. The cell at row 2, column
      // 5 is number 2 * 80 + 5 = 165, and its address starts where number 164 ends.
      strings.cursor_address_ends.push_back(static_cast<std::uint16_t>(strings.cursor_addresses.size()));
    }
}

// sgr0 is SGR 0, give or take the character set it also resets.
bool resets_as_sgr(std::string sent) {
  // Searches again after each erase until none is left: ESC ( B ESC [ m becomes ESC [ m, which
  // matches below.
  for (const std::string charset : {"\x1b(B", "\x0f"})
    for (auto at = sent.find(charset); at != std::string::npos; at = sent.find(charset)) sent.erase(at, charset.size());
  return sent == csi + "m" || sent == csi + "0m" || sent == csi + "0;10m";
}

void read_attributes(const Terminfo& terminfo, ControlStrings& strings) {
  strings.attributes_off = terminfo.sent(Terminfo::sgr0);
  strings.bold = terminfo.sent(Terminfo::bold);
  strings.blink = terminfo.sent(Terminfo::blink);
  const int colors = terminfo.number(Terminfo::colors);
  bool ansi_colors = true;
  // With fewer than 8 colours or a colour string missing, the colours stay unset and ansi_colors
  // stays true, so ansi_attributes then rests on sgr0, bold and blink alone.
  if (colors >= 8 && terminfo.string(Terminfo::setaf) != nullptr && terminfo.string(Terminfo::setab) != nullptr) {
    for (int color = 0; color < (colors >= 16 ? 16 : 8); ++color) {
      std::string& sent = strings.foreground[static_cast<std::size_t>(color)];
      sent = terminfo.sent(Terminfo::setaf, color);
      ansi_colors = ansi_colors && sent == csi + std::to_string(sgr_foreground_number(color)) + "m";
    }
    strings.black_background = terminfo.sent(Terminfo::setab, 0);
    ansi_colors = ansi_colors && strings.black_background == csi + "40m";
  }
  strings.ansi_attributes =
      resets_as_sgr(strings.attributes_off) && strings.bold == csi + "1m" && strings.blink == csi + "5m" && ansi_colors;
}

ControlStrings read_control_strings(const Terminfo& terminfo) {
  ControlStrings strings;
  read_cursor_addresses(terminfo, strings);
  if (!strings.addresses_cursor()) return strings;
  strings.home = terminfo.sent(Terminfo::home);
  strings.carriage_return = terminfo.sent(Terminfo::cr);
  strings.right_one = terminfo.sent(Terminfo::cuf1);
  strings.left_one = terminfo.sent(Terminfo::cub1);
  strings.up_one = terminfo.sent(Terminfo::cuu1);
  // Asked for 2 steps, because a count of 1 is the default and may be left out of the sequence.
  strings.ansi_moves = terminfo.sent(Terminfo::cuf, 2) == csi + "2C" && terminfo.sent(Terminfo::cub, 2) == csi + "2D" &&
                       terminfo.sent(Terminfo::cuu, 2) == csi + "2A" && terminfo.sent(Terminfo::cud, 2) == csi + "2B";
  strings.clear_screen = terminfo.sent(Terminfo::clear);
  // From the home position, erasing to the end of the screen (J) clears as much as erasing all of
  // it (2J), so both forms count.
  strings.ansi_clear = strings.clear_screen == csi + "H" + csi + "2J" || strings.clear_screen == csi + "H" + csi + "J";
  strings.hide_cursor = visibility(terminfo.sent(Terminfo::civis), "\x1b[?25l");
  strings.show_cursor = visibility(terminfo.sent(Terminfo::cnorm), "\x1b[?25h");
  strings.scroll_forward = terminfo.sent(Terminfo::ind);
  // csr takes rows counted from 0, so 0 and 23 must be sent as 1 and 24.
  strings.ansi_scroll_region = terminfo.sent(Terminfo::csr, 0, scrolling_rows - 1) == csi + "1;24r";
  read_attributes(terminfo, strings);
  return strings;
}

}  // namespace

TerminalDescription read_terminal_description(const char* term, int line) {
  TerminalDescription description;
  Terminfo terminfo;
  if (term == nullptr || *term == '\0' || !terminfo.read(term, line)) return description;
  description.strings = read_control_strings(terminfo);
  description.erases_in_color = terminfo.flag(Terminfo::bce);
  // With am but no xenl the cursor wraps as soon as the last column is written, so filling the
  // bottom right cell scrolls the screen.
  description.scrolls_at_last_cell = terminfo.flag(Terminfo::am) && !terminfo.flag(Terminfo::xenl);
  // ESC [ P is taken as the break key only where the entry does not give it to some other key.
  description.keys.csi_p_is_break = !terminfo.some_key_sends("\x1b[P");
  return description;
}

DrawingRules drawing_rules(const TerminalDescription& description) {
  const ControlStrings& strings = description.strings;
  return DrawingRules{.erase_in_color = description.erases_in_color,
                      .palette = !strings.has_colors()          ? Palette::monochrome
                                 : strings.has_sixteen_colors() ? Palette::sixteen
                                                                : Palette::eight,
                      .strings = strings,
                      .scrolls_at_last_cell = description.scrolls_at_last_cell};
}

}  // namespace qrv
