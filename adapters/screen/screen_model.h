// The 80 x 25 text screen as the program sees it: cells of a PC-set glyph
// and a colour, a print position, the current colour and the cursor. Rows
// 1-24 scroll; row 25 stays blank.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "contract/screen_size.h"
#include "contract/text.h"

namespace qrv {

inline constexpr int default_color = 7;

struct Cell {
  char glyph = ' ';
  std::uint8_t color = default_color;  // 0-15, 16-31 blinking; background black

  bool is_blank() const { return glyph == ' '; }
  // A blank looks the same in every colour: only the black background shows.
  bool looks_like(const Cell& other) const { return glyph == other.glyph && (is_blank() || color == other.color); }
  bool operator==(const Cell&) const = default;
};

// Rows and columns count from 0. Column 80 means the row is full and the
// next character wraps.
struct Position {
  int row = 0;
  int column = 0;
  bool operator==(const Position&) const = default;
};

using ScreenImage = std::array<std::array<Cell, screen_columns>, screen_rows>;

// Every cell of `image` set to `cell`: one row filled, then copied whole,
// which takes a tenth of the steps of setting each cell.
inline void fill_image(ScreenImage& image, Cell cell) {
  image.front().fill(cell);
  std::fill(image.begin() + 1, image.end(), image.front());
}

class ScreenModel {
 public:
  const ScreenImage& cells() const { return cells_; }
  const Cell& at(int row, int column) const { return cells_[row][column]; }
  Position position() const { return position_; }
  bool cursor_visible() const { return cursor_visible_; }
  // Where the cursor shows: the print position, on the last column when the
  // row is full.
  Position cursor() const;
  // Scrolls since the model was made; a renderer scrolls the terminal too.
  std::uint64_t scroll_count() const { return scroll_count_; }

  void clear();
  void set_color(int color);
  void print_text(std::string_view text);
  void print_line(std::string_view text);
  // Text with CR (to column 1) and LF (down a row) in it.
  void write_ending(std::string_view text);
  void show_cursor(bool visible) { cursor_visible_ = visible; }

  // A value being typed from the print position, wrapping like printed text
  // and scrolling rows 1-24 when it grows past row 24; the rest of the row
  // is cleared first. Any other output ends the edit; showing a value then
  // starts a new one at the print position.
  void begin_edit();
  void show_edit(const Text& value, std::size_t cursor);
  // The print position goes to the editing cursor; the cursor hides.
  void end_edit(const Text& value, std::size_t cursor);

 private:
  void start_edit();
  void put(char glyph);
  void new_line();
  void line_feed();
  void scroll();
  Position cell_of_character(std::size_t index) const;
  Position place_of_cursor(std::size_t index, std::size_t length) const;

  ScreenImage cells_{};
  Position position_{};
  int color_ = default_color;
  bool cursor_visible_ = false;
  std::uint64_t scroll_count_ = 0;
  bool editing_ = false;
  Position edit_start_{};
  std::size_t edit_length_ = 0;
};

}  // namespace qrv
