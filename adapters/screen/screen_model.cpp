#include "screen/screen_model.h"

#include <algorithm>

namespace qrv {

Position ScreenModel::cursor() const { return Position{position_.row, std::min(position_.column, screen_columns - 1)}; }

void ScreenModel::clear() {
  editing_ = false;
  fill_image(cells_, Cell{' ', static_cast<std::uint8_t>(color_)});
  position_ = {};
}

void ScreenModel::set_color(int color) { color_ = color & 31; }

void ScreenModel::print_text(std::string_view text) {
  editing_ = false;
  const auto rest_of_line = static_cast<std::size_t>(screen_columns - position_.column);
  if (position_.column != 0 && text.size() > rest_of_line) new_line();
  for (const char glyph : text) put(glyph);
}

void ScreenModel::print_line(std::string_view text) {
  print_text(text);
  new_line();
}

void ScreenModel::write_ending(std::string_view text) {
  editing_ = false;
  for (const char byte : text) {
    if (byte == '\r') position_.column = 0;
    else if (byte == '\n') line_feed();
    else put(byte);
  }
}

void ScreenModel::put(char glyph) {
  if (position_.column == screen_columns) new_line();
  cells_[position_.row][position_.column] = Cell{glyph, static_cast<std::uint8_t>(color_)};
  ++position_.column;
}

void ScreenModel::new_line() {
  position_.column = 0;
  line_feed();
}

void ScreenModel::line_feed() {
  if (position_.row < scrolling_rows - 1) ++position_.row;
  else scroll();
}

void ScreenModel::scroll() {
  std::move(cells_.begin() + 1, cells_.begin() + scrolling_rows, cells_.begin());
  cells_[scrolling_rows - 1].fill(Cell{' ', static_cast<std::uint8_t>(color_)});
  if (editing_) --edit_start_.row;
  ++scroll_count_;
}

// After a prompt: what stands in the rest of the prompt's row is cleared,
// for a value that wrapped onto this row and was ended above it leaves its
// tail here, which would read as this field's value. Blanks keep their
// colour, which the cursor shows in.
void ScreenModel::begin_edit() {
  if (position_.column == screen_columns) new_line();
  auto& row = cells_[position_.row];
  for (auto cell = row.begin() + position_.column; cell != row.end(); ++cell)
    if (!cell->is_blank()) *cell = Cell{' ', static_cast<std::uint8_t>(color_)};
  start_edit();
}

void ScreenModel::start_edit() {
  edit_start_ = position_;
  edit_length_ = 0;
  editing_ = true;
  cursor_visible_ = true;
}

Position ScreenModel::cell_of_character(std::size_t index) const {
  const auto offset = static_cast<int>(index) + edit_start_.column;
  return Position{edit_start_.row + offset / screen_columns, offset % screen_columns};
}

// On the character at `index`; past the end of a full row, that row's
// column 80, as after printing.
Position ScreenModel::place_of_cursor(std::size_t index, std::size_t length) const {
  const Position cell = cell_of_character(index);
  if (index == length && index > 0 && cell.column == 0) return Position{cell.row - 1, screen_columns};
  return cell;
}

void ScreenModel::show_edit(const Text& value, std::size_t cursor) {
  if (!editing_) start_edit();
  if (!value.empty())
    while (cell_of_character(value.size() - 1).row >= scrolling_rows) scroll();
  const auto colored = [this](char glyph) { return Cell{glyph, static_cast<std::uint8_t>(color_)}; };
  for (std::size_t i = 0; i < std::max(value.size(), edit_length_); ++i) {
    const Position cell = cell_of_character(i);
    cells_[cell.row][cell.column] = colored(i < value.size() ? value[i] : ' ');
  }
  edit_length_ = value.size();
  position_ = place_of_cursor(cursor, value.size());
  cursor_visible_ = true;
}

void ScreenModel::end_edit(const Text& value, std::size_t cursor) {
  show_edit(value, cursor);
  editing_ = false;
  cursor_visible_ = false;
}

}  // namespace qrv
