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
  strings.ansi_cursor_address =
      terminfo.sent("cup", 0, 0) == ansi(0, 0) && terminfo.sent("cup", 7, 42) == ansi(7, 42) &&
      terminfo.sent("cup", screen_rows - 1, screen_columns - 1) == ansi(screen_rows - 1, screen_columns - 1);
  if (strings.ansi_cursor_address || terminfo.string("cup") == nullptr) return;
  for (int row = 0; row < screen_rows; ++row)
    for (int column = 0; column < screen_columns; ++column) {
      const std::string address = terminfo.sent("cup", row, column);
      if (address.empty()) {
        strings.cursor_addresses.clear();
        strings.cursor_address_ends.clear();
        return;
      }
      strings.cursor_addresses += address;
      strings.cursor_address_ends.push_back(static_cast<std::uint16_t>(strings.cursor_addresses.size()));
    }
}

// sgr0 is SGR 0, give or take the character set it also resets.
bool resets_as_sgr(std::string sent) {
  for (const std::string charset : {"\x1b(B", "\x0f"})
    for (auto at = sent.find(charset); at != std::string::npos; at = sent.find(charset)) sent.erase(at, charset.size());
  return sent == csi + "m" || sent == csi + "0m" || sent == csi + "0;10m";
}

void read_attributes(const Terminfo& terminfo, ControlStrings& strings) {
  strings.attributes_off = terminfo.sent("sgr0");
  strings.bold = terminfo.sent("bold");
  strings.blink = terminfo.sent("blink");
  const int colors = terminfo.number("colors");
  bool ansi_colors = true;
  if (colors >= 8 && terminfo.string("setaf") != nullptr && terminfo.string("setab") != nullptr) {
    for (int color = 0; color < (colors >= 16 ? 16 : 8); ++color) {
      std::string& sent = strings.foreground[static_cast<std::size_t>(color)];
      sent = terminfo.sent("setaf", color);
      ansi_colors = ansi_colors && sent == csi + std::to_string(sgr_foreground_number(color)) + "m";
    }
    strings.black_background = terminfo.sent("setab", 0);
    ansi_colors = ansi_colors && strings.black_background == csi + "40m";
  }
  strings.ansi_attributes =
      resets_as_sgr(strings.attributes_off) && strings.bold == csi + "1m" && strings.blink == csi + "5m" && ansi_colors;
}

ControlStrings read_control_strings(const Terminfo& terminfo) {
  ControlStrings strings;
  read_cursor_addresses(terminfo, strings);
  if (!strings.addresses_cursor()) return strings;
  strings.home = terminfo.sent("home");
  strings.carriage_return = terminfo.sent("cr");
  strings.right_one = terminfo.sent("cuf1");
  strings.left_one = terminfo.sent("cub1");
  strings.up_one = terminfo.sent("cuu1");
  strings.ansi_moves = terminfo.sent("cuf", 2) == csi + "2C" && terminfo.sent("cub", 2) == csi + "2D" &&
                       terminfo.sent("cuu", 2) == csi + "2A" && terminfo.sent("cud", 2) == csi + "2B";
  strings.clear_screen = terminfo.sent("clear");
  strings.ansi_clear = strings.clear_screen == csi + "H" + csi + "2J" || strings.clear_screen == csi + "H" + csi + "J";
  strings.hide_cursor = visibility(terminfo.sent("civis"), "\x1b[?25l");
  strings.show_cursor = visibility(terminfo.sent("cnorm"), "\x1b[?25h");
  strings.scroll_forward = terminfo.sent("ind");
  strings.ansi_scroll_region = terminfo.sent("csr", 0, scrolling_rows - 1) == csi + "1;24r";
  read_attributes(terminfo, strings);
  return strings;
}

}  // namespace

TerminalDescription read_terminal_description(const char* term, int line) {
  TerminalDescription description;
  Terminfo terminfo;
  if (term == nullptr || *term == '\0' || !terminfo.read(term, line)) return description;
  description.strings = read_control_strings(terminfo);
  description.erases_in_color = terminfo.flag("bce");
  description.scrolls_at_last_cell = terminfo.flag("am") && !terminfo.flag("xenl");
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
