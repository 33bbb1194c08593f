#include "screen/control_strings.h"

namespace qrv {

namespace {

using ecma48::csi;

// CSI with a count, which ECMA-48 lets go unsaid when it is 1.
std::string counted(int count, char final) { return count == 1 ? csi + final : csi + std::to_string(count) + final; }

// The cheapest of the entry's one-step string repeated and ECMA-48's
// parameter form, where the entry has them.
std::optional<std::string> move(int count, const std::string& one_step, bool ansi, char final) {
  std::optional<std::string> best;
  if (!one_step.empty() && one_step.size() * static_cast<std::size_t>(count) <= 16) {
    best.emplace();
    for (int step = 0; step < count; ++step) *best += one_step;
  }
  if (ansi) {
    std::string parameter = counted(count, final);
    if (!best || parameter.size() < best->size()) best = std::move(parameter);
  }
  return best;
}

}  // namespace

ControlStrings ControlStrings::ansi() {
  ControlStrings strings;
  strings.home = csi + "H";
  strings.carriage_return = "\r";
  strings.right_one = csi + "C";
  strings.left_one = "\b";
  strings.up_one = csi + "A";
  strings.clear_screen = csi + "H" + csi + "2J";
  strings.hide_cursor = csi + "?25l";
  strings.show_cursor = csi + "?25h";
  strings.scroll_forward = "\n";
  strings.attributes_off = "\x1b(B" + csi + "m";
  strings.bold = csi + "1m";
  strings.blink = csi + "5m";
  for (int color = 0; color < 16; ++color)
    strings.foreground[static_cast<std::size_t>(color)] = csi + std::to_string(sgr_foreground_number(color)) + "m";
  strings.black_background = csi + "40m";
  strings.ansi_cursor_address = strings.ansi_moves = strings.ansi_scroll_region = true;
  return strings;
}

std::string ControlStrings::cursor_address(Position to) const {
  if (ansi_cursor_address) {
    // The entry's home where it goes there; else its cup, as it sends it.
    if (to.row == 0 && to.column == 0 && !home.empty()) return home;
    return csi + std::to_string(to.row + 1) + ";" + std::to_string(to.column + 1) + "H";
  }
  const auto cell = static_cast<std::size_t>(to.row * screen_columns + to.column);
  if (cell >= cursor_address_ends.size()) return {};
  const std::size_t start = cell == 0 ? 0 : cursor_address_ends[cell - 1];
  return cursor_addresses.substr(start, cursor_address_ends[cell] - start);
}

std::optional<std::string> ControlStrings::right(int count) const { return move(count, right_one, ansi_moves, 'C'); }
std::optional<std::string> ControlStrings::left(int count) const { return move(count, left_one, ansi_moves, 'D'); }
std::optional<std::string> ControlStrings::up(int count) const { return move(count, up_one, ansi_moves, 'A'); }

std::optional<std::string> ControlStrings::down(int count) const {
  // cud1 is a line feed on most entries, which the line's output turns into
  // a new line: only ECMA-48's CUD keeps the column.
  if (!ansi_moves) return std::nullopt;
  return counted(count, 'B');
}

std::string ControlStrings::reset_attributes() const { return attributes_off; }

std::string ControlStrings::scroll_region_of_rows() const { return csi + "1;" + std::to_string(scrolling_rows) + "r"; }

std::string ControlStrings::whole_screen_region() const { return csi + "r"; }

}  // namespace qrv
