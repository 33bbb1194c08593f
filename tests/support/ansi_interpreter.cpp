/*
 * Turns a stream of terminal output into a grid of coloured cells, noting whatever falls outside
 * the accepted subset instead of failing. Bytes are sorted into escape sequences, multi-byte
 * characters, controls and plain glyphs; finished sequences move the cursor, set the scrolling
 * region or change the colour that later glyphs and erases use. A second grid, shifted and erased
 * in step with the cells, marks where the terminal's own background shows. The free functions at
 * the end compare two such screens.
 */
#include "tests/support/ansi_interpreter.h"

#include <algorithm>
#include <sstream>

namespace qrv::testing {

namespace {
// ANSI and PC colour numbers swap the red and blue bits: ANSI 1 (red) is PC 4, and ANSI 4 (blue)
// is PC 1.
constexpr int pc_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
}

AnsiInterpreter::AnsiInterpreter(const Cp437Codec& codec, TerminalRules rules)
    : codec_(codec), rules_(rules), bottom_(rules.rows - 1) {
  for (auto& row : cells_) row.fill(Cell{'#', 0});  // what was there before: not blank
}

// A sequence or character may be split between calls: the unfinished part stays in `sequence_` or
// `character_` until its last byte comes.
void AnsiInterpreter::apply(std::string_view bytes) {
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (!sequence_.empty()) {
      sequence_ += byte;
      // The second byte must be handled before the final-byte test, since '[' itself lies within
      // 0x40 to 0x7E and would end the sequence at once.
      if (sequence_.size() == 2) {
        if (byte != '[' && byte != '(') {
          unexpected_.push_back("ESC " + sequence_.substr(1));
          sequence_.clear();
        }
      } else if (sequence_[1] == '(') {
        // G0 designated: ASCII (B) is what the screens are drawn in.
        if (byte != 'B') unexpected_.push_back("ESC ( " + std::string(1, byte));
        sequence_.clear();
      } else if (value >= 0x40 && value <= 0x7E) {
        // Drops ESC, '[' and the final byte: ESC [ 1;3H passes "1;3" and 'H'.
        control_sequence(sequence_.substr(2, sequence_.size() - 3), byte);
        sequence_.clear();
      }
      continue;
    }
    if (!character_.empty() || value >= 0x80) {
      character_ += byte;
      if (character_.size() == codec_.character_length(static_cast<unsigned char>(character_[0]))) {
        const auto pc = codec_.to_pc(character_);
        if (!pc) unexpected_.push_back("glyph " + character_);
        // An unknown glyph still fills one cell, so the rest of the row keeps its columns.
        print(pc.value_or('?'));
        character_.clear();
      }
      continue;
    }
    switch (byte) {
      case '\x1b': sequence_ = byte; break;
      case '\r':
        cursor_.column = 0;
        pending_wrap_ = false;
        break;
      case '\b':
        cursor_.column = std::max(cursor_.column - 1, 0);
        pending_wrap_ = false;
        break;
      case '\n': line_feed(); break;
      case '\a': ++bells_; break;
      default:
        if (value < 0x20 || value == 0x7F) unexpected_.push_back("control " + std::to_string(value));
        else print(byte);
    }
  }
}

void AnsiInterpreter::print(char pc_glyph) {
  // A glyph in the last column leaves the cursor there, and the wrap waits for the next glyph.
  // Without the delay, filling the bottom right cell would scroll the screen.
  if (pending_wrap_) {
    cursor_.column = 0;
    line_feed();
  }
  cells_[cursor_.row][cursor_.column] = Cell{pc_glyph, static_cast<std::uint8_t>(color_)};
  own_background_[cursor_.row][cursor_.column] = false;
  if (cursor_.column == screen_columns - 1) pending_wrap_ = true;
  else ++cursor_.column;
}

void AnsiInterpreter::line_feed() {
  pending_wrap_ = false;
  // Only a line feed on the region's bottom row scrolls; elsewhere the cursor just moves down,
  // stopping at the last row.
  if (cursor_.row != bottom_) {
    cursor_.row = std::min(cursor_.row + 1, rules_.rows - 1);
    return;
  }
  // With region rows 1 to 4 (from zero), rows 2 to 4 move to 1 to 3 and row 4 is erased.
  std::move(cells_.begin() + top_ + 1, cells_.begin() + bottom_ + 1, cells_.begin() + top_);
  std::move(own_background_.begin() + top_ + 1, own_background_.begin() + bottom_ + 1, own_background_.begin() + top_);
  erase_row(bottom_);
}

void AnsiInterpreter::erase_row(int row) {
  cells_[row].fill(Cell{' ', static_cast<std::uint8_t>(color_)});
  own_background_[row].fill(!rules_.erase_in_color);
}

std::optional<Position> AnsiInterpreter::first_cell_not_on_black() const {
  for (int row = 0; row < rules_.rows; ++row)
    for (int column = 0; column < screen_columns; ++column)
      if (own_background_[row][column]) return Position{row, column};
  return std::nullopt;
}

void AnsiInterpreter::control_sequence(const std::string& parameters, char final) {
  // Tested before the parsing below, which rejects the '?'.
  if (parameters == "?25" && (final == 'h' || final == 'l')) {
    cursor_visible_ = final == 'h';
    return;
  }
  std::vector<int> numbers;
  std::stringstream in(parameters);
  for (std::string part; std::getline(in, part, ';');) {
    if (!part.empty() && !std::all_of(part.begin(), part.end(), ::isdigit)) {
      unexpected_.push_back("CSI " + parameters + final);
      return;
    }
    numbers.push_back(part.empty() ? 0 : std::stoi(part));
  }
  // A missing or zero parameter takes the fallback: ";5H" parses as 0 and 5, giving row 0, column
  // 4 once made zero-based.
  const auto number = [&](std::size_t i, int fallback) {
    return i < numbers.size() && numbers[i] != 0 ? numbers[i] : fallback;
  };
  pending_wrap_ = false;
  switch (final) {
    case 'H':
      cursor_ = Position{std::clamp(number(0, 1) - 1, 0, rules_.rows - 1),
                         std::clamp(number(1, 1) - 1, 0, screen_columns - 1)};
      break;
    case 'A': cursor_.row = std::max(cursor_.row - number(0, 1), 0); break;
    case 'B': cursor_.row = std::min(cursor_.row + number(0, 1), rules_.rows - 1); break;
    case 'C': cursor_.column = std::min(cursor_.column + number(0, 1), screen_columns - 1); break;
    case 'D': cursor_.column = std::max(cursor_.column - number(0, 1), 0); break;
    case 'J':
      if (number(0, 0) != 2) unexpected_.push_back("CSI " + parameters + final);
      for (int row = 0; row < rules_.rows; ++row) erase_row(row);
      break;
    // Without parameters the region is the whole screen again; either way the cursor goes home.
    case 'r':
      top_ = number(0, 1) - 1;
      bottom_ = std::min(number(1, rules_.rows), rules_.rows) - 1;
      cursor_ = Position{};
      break;
    case 'm': select_graphic_rendition(numbers.empty() ? std::vector<int>{0} : numbers); break;
    default: unexpected_.push_back("CSI " + parameters + final);
  }
}

// In `color_` the low three bits are the colour, 8 the intensity and 16 the blink. After 96 (11),
// a 34 gives 1 by xterm's rules, but 9 by the Linux console's, which keep the 8.
void AnsiInterpreter::select_graphic_rendition(const std::vector<int>& parameters) {
  for (const int p : parameters) {
    const int kept_by_normal_colours = rules_.linux_intensity ? 16 | 8 : 16;
    if (p == 0) color_ = default_color;
    else if (p == 5) color_ |= 16;
    else if (p == 25) color_ &= ~16;
    else if (p == 22) color_ &= rules_.linux_intensity ? ~8 : ~0;
    else if (p >= 30 && p <= 37) color_ = (color_ & kept_by_normal_colours) | pc_of_ansi[p - 30];
    else if (p >= 90 && p <= 97) color_ = (color_ & 16) | 8 | pc_of_ansi[p - 90];
    else if (p == 40) continue;
    else unexpected_.push_back("SGR " + std::to_string(p));
  }
}

bool looks_alike(const ScreenImage& a, const ScreenImage& b, int rows) {
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < screen_columns; ++column)
      if (!a[row][column].looks_like(b[row][column])) return false;
  return true;
}

// Shows glyphs only, so a row that differs just in colour prints two identical lines.
std::string describe_difference(const ScreenImage& a, const ScreenImage& b, int rows) {
  std::ostringstream out;
  for (int row = 0; row < rows; ++row) {
    std::string left, right;
    bool differs = false;
    for (int column = 0; column < screen_columns; ++column) {
      left += a[row][column].glyph;
      right += b[row][column].glyph;
      differs = differs || !a[row][column].looks_like(b[row][column]);
    }
    if (differs) out << "row " << row + 1 << ":\n  [" << left << "]\n  [" << right << "]\n";
  }
  return out.str();
}

}  // namespace qrv::testing
