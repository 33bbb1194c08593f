#include "screen/terminal_renderer.h"

#include <algorithm>

namespace qrv {

namespace {

using ecma48::csi;

// PC colour order (blue, green, cyan, red, magenta, brown, grey) on ANSI's.
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool is_bright(int color) { return (color & 8) != 0; }

// The colour's number among ANSI's eight, brightness aside.
int ansi_color(int color) { return ansi_of_pc[color & 7]; }

// Its number among the palette's colours: sixteen have the bright ones.
int palette_color(int color, Palette palette) {
  return palette == Palette::sixteen && is_bright(color) ? ansi_color(color) + 8 : ansi_color(color);
}

bool blinks(int color) { return (color & 16) != 0; }

// Shown as bold: the bright colours where the palette has none of their own.
bool in_bold(int color, Palette palette) { return palette != Palette::sixteen && is_bright(color); }

// Builds the bytes of one update, keeping `view` in step with them.
class UpdateWriter {
 public:
  UpdateWriter(TerminalView& view, const Cp437Codec& codec, const DrawingRules& rules)
      : view_(view), codec_(&codec), rules_(&rules) {}

  std::string take_bytes() { return std::move(bytes_); }

  void set_color(int color) {
    if (view_.color == color) return;
    bytes_ += color_change(color);
    view_.color = color;
  }

  // Blanks need only the black background, which every colour here has.
  void ensure_known_color(int fallback) {
    if (!view_.color) set_color(fallback);
  }

  void move_to(Position to) {
    if (view_.cursor == to) return;
    const ControlStrings& strings = rules_->strings;
    std::string best = strings.cursor_address(to);
    const auto consider = [&best](std::optional<std::string> candidate) {
      if (candidate && candidate->size() < best.size()) best = std::move(*candidate);
    };
    if (to.row == 0 && to.column == 0 && !strings.home.empty()) consider(strings.home);
    if (view_.cursor && view_.cursor->row == to.row) {
      const int from = view_.cursor->column;
      if (to.column > from) {
        consider(strings.right(to.column - from));
        consider(redraw_of_gap(to.row, from, to.column));
      } else {
        consider(strings.left(from - to.column));
        if (to.column == 0 && !strings.carriage_return.empty()) consider(strings.carriage_return);
      }
    } else if (view_.cursor && view_.cursor->column == to.column) {
      const int rows = to.row - view_.cursor->row;
      consider(rows > 0 ? strings.down(rows) : strings.up(-rows));
    }
    bytes_ += best;
    view_.cursor = to;
  }

  void put(int row, int column, const Cell& cell) {
    if (rules_->scrolls_at_last_cell && rules_->ends_at_terminals_corner && row == rules_->rows - 1 &&
        column == screen_columns - 1)
      return;
    move_to(Position{row, column});
    if (cell.is_blank()) ensure_known_color(cell.color);
    else set_color(cell.color);
    bytes_ += glyph_bytes(cell.glyph);
    view_.cells[row][column] = Cell{cell.glyph, static_cast<std::uint8_t>(*view_.color)};
    // After the last column terminals differ: some wrap at once, most wait.
    if (column == screen_columns - 1) view_.cursor.reset();
    else view_.cursor = Position{row, column + 1};
  }

  void draw_changes(const ScreenImage& wanted) {
    for (int row = 0; row < rules_->rows; ++row)
      for (int column = 0; column < screen_columns; ++column)
        if (!view_.cells[row][column].looks_like(wanted[row][column])) put(row, column, wanted[row][column]);
  }

  void scroll(std::uint64_t count, int blank_color) {
    const ControlStrings& strings = rules_->strings;
    ensure_known_color(blank_color);
    bytes_ += strings.scroll_region_of_rows();
    view_.cursor.reset();  // setting the region moves the cursor
    move_to(Position{scrolling_rows - 1, 0});
    for (std::uint64_t line = 0; line < count; ++line) bytes_ += strings.scroll_forward;
    bytes_ += strings.whole_screen_region();
    view_.cursor.reset();
    auto& cells = view_.cells;
    const auto shift = static_cast<int>(count);
    std::move(cells.begin() + shift, cells.begin() + scrolling_rows, cells.begin());
    for (int row = scrolling_rows - shift; row < scrolling_rows; ++row) cells[row].fill(erased());
  }

  // Erases the whole terminal; the cursor stays where it was, or goes home,
  // as the entry's way to clear does.
  void clear(int blank_color) {
    const ControlStrings& strings = rules_->strings;
    ensure_known_color(blank_color);
    bytes_ += strings.clear_screen;
    view_.cursor = Position{0, 0};
    fill_image(view_.cells, erased());
  }

  void show_cursor(bool visible) {
    const ControlStrings& strings = rules_->strings;
    if (!strings.hides_cursor() || view_.cursor_visible == visible) return;
    bytes_ += visible ? strings.show_cursor : strings.hide_cursor;
    view_.cursor_visible = visible;
  }

 private:
  // From the colour the terminal has to `color`, with the entry's strings
  // one by one: bold and blinking are undone only by turning every
  // attribute off, and so is a bright colour of sixteen, since the Linux
  // console keeps the intensity of 90-97 through 30-37.
  std::string color_change(int color) const {
    const Palette palette = rules_->palette;
    const ControlStrings& strings = rules_->strings;
    if (!view_.color || blinks(*view_.color) != blinks(color) ||
        (in_bold(*view_.color, palette) && !in_bold(color, palette)) || (is_bright(*view_.color) && !is_bright(color)))
      return color_sequence(color, palette, strings);
    std::string change = in_bold(color, palette) && !in_bold(*view_.color, palette) ? strings.bold : "";
    if (palette != Palette::monochrome)
      change += strings.foreground[static_cast<std::size_t>(palette_color(color, palette))];
    return change;
  }

  // An erased cell: a black blank where erases take the current
  // background, else not known to be black.
  Cell erased() const {
    if (!rules_->erase_in_color) return Cell{'\0', 0};
    return Cell{' ', static_cast<std::uint8_t>(*view_.color)};
  }

  // A glyph in the terminal's encoding; never a control byte.
  std::string_view glyph_bytes(char glyph) const {
    const auto byte = static_cast<unsigned char>(glyph);
    if (byte < 0x20 || byte == 0x7F) return "?";
    return codec_->outside_form(glyph);
  }

  // The cells between the cursor and `end` as they are, when writing them
  // again changes nothing.
  std::optional<std::string> redraw_of_gap(int row, int from, int end) const {
    if (!view_.color) return std::nullopt;
    std::string same;
    for (int column = from; column < end; ++column) {
      const Cell& cell = view_.cells[row][column];
      if (cell.glyph == '\0' || (!cell.is_blank() && cell.color != *view_.color)) return std::nullopt;
      same += glyph_bytes(cell.glyph);
    }
    return same;
  }

  TerminalView& view_;
  const Cp437Codec* codec_;
  const DrawingRules* rules_;
  std::string bytes_;
};

}  // namespace

TerminalView TerminalView::unknown() {
  TerminalView view;
  fill_image(view.cells, Cell{'\0', 0});
  return view;
}

bool TerminalView::nothing_known() const {
  if (cursor) return false;
  for (const auto& row : cells)
    for (const Cell& cell : row)
      if (cell.glyph != '\0') return false;
  return true;
}

std::string color_sequence(int color, Palette palette, const ControlStrings& strings) {
  std::string sequence = strings.attributes_off;
  if (in_bold(color, palette)) sequence += strings.bold;
  if (blinks(color)) sequence += strings.blink;
  if (palette != Palette::monochrome)
    sequence += strings.foreground[static_cast<std::size_t>(palette_color(color, palette))] + strings.black_background;
  return sequence;
}

namespace {

// The ways of drawing a frame on a terminal whose view is known.
enum class DrawingWay {
  scrolled,    // the rows scrolled where the terminal scrolls, then the changed cells
  unscrolled,  // the changed cells alone
  anew,        // cleared, then every cell that is not blank
};

// Draws `wanted` on `candidate` the given way; its bytes.
std::string draw_frame(TerminalView& candidate, DrawingWay way, const Frame& wanted, std::uint64_t scrolls,
                       const Cp437Codec& codec, const DrawingRules& rules) {
  const int blank_color = wanted.cells[screen_rows - 1][0].color;
  UpdateWriter writer(candidate, codec, rules);
  if (!wanted.cursor_visible) writer.show_cursor(false);
  if (way == DrawingWay::anew) writer.clear(blank_color);
  if (way == DrawingWay::scrolled && rules.strings.scroll_region() && scrolls > 0 &&
      scrolls < static_cast<std::uint64_t>(scrolling_rows))
    writer.scroll(scrolls, blank_color);
  writer.draw_changes(wanted.cells);
  if (wanted.cursor_visible) {
    writer.move_to(wanted.cursor);
    writer.show_cursor(true);
  }
  return writer.take_bytes();
}

// How many bytes drawing the frame the given way takes, tried on a copy of
// the view. Not inlined, so that the copy is one on the stack whichever
// way is tried: a dock's memory is mostly its stack and its image.
[[gnu::noinline]] std::size_t drawn_length(const TerminalView& view, DrawingWay way, const Frame& wanted,
                                           std::uint64_t scrolls, const Cp437Codec& codec, const DrawingRules& rules) {
  TerminalView candidate = view;
  return draw_frame(candidate, way, wanted, scrolls, codec, rules).size();
}

}  // namespace

std::string render_update(TerminalView& view, const Frame& wanted, std::uint64_t scrolls, const Cp437Codec& codec,
                          const DrawingRules& rules) {
  const bool clears = !rules.strings.clear_screen.empty();
  // A terminal of which nothing is known is cleared first, the one way
  // there is.
  if (view.nothing_known() && clears) return draw_frame(view, DrawingWay::anew, wanted, scrolls, codec, rules);

  // Otherwise the shortest of: the changed cells (after scrolling, where
  // the terminal scrolls), the same without scrolling, and all anew; the
  // first of them where two are as short. Each is measured on a copy of
  // the view, and the one chosen drawn on the view itself.
  const bool scrolls_region = rules.strings.scroll_region() && scrolls > 0;
  DrawingWay best = DrawingWay::scrolled;
  if (scrolls_region || clears) {
    std::size_t best_length = drawn_length(view, best, wanted, scrolls, codec, rules);
    for (const DrawingWay other : {DrawingWay::unscrolled, DrawingWay::anew}) {
      if ((other == DrawingWay::unscrolled && !scrolls_region) || (other == DrawingWay::anew && !clears)) continue;
      const std::size_t length = drawn_length(view, other, wanted, scrolls, codec, rules);
      if (length >= best_length) continue;
      best = other;
      best_length = length;
    }
  }
  return draw_frame(view, best, wanted, scrolls, codec, rules);
}

std::string give_back_sequence(Position position, const DrawingRules& rules) {
  const ControlStrings& strings = rules.strings;
  return strings.reset_attributes() + (strings.scroll_region() ? strings.whole_screen_region() : "") +
         strings.cursor_address(Position{position.row, std::min(position.column, screen_columns - 1)}) +
         (strings.hides_cursor() ? strings.show_cursor : "");
}

}  // namespace qrv
