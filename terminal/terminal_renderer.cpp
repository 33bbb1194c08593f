/*
 * Works out the bytes that bring a terminal from what it shows, as TerminalView records it, to a
 * wanted Frame, and aims for few of them. render_update builds rival updates, each with its own
 * UpdateWriter on its own copy of the view, and keeps the shortest. A writer's methods append to
 * bytes_ and change view_ together; a byte sent without the matching change would make later moves
 * and colours wrong. An unset colour or cursor in the view means it is not known, which forces the
 * full sequence.
 */
#include "terminal/terminal_renderer.h"

#include <algorithm>

namespace qrv {

namespace {

const std::string csi = "\x1b[";

// PC colour order (blue, green, cyan, red, magenta, brown, grey) on ANSI's.
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool is_bright(int color) { return (color & 8) != 0; }

// The colour's number among ANSI's eight (30-37), brightness aside.
int ansi_normal(int color) { return 30 + ansi_of_pc[color & 7]; }

// Among sixteen: 90-97 for the bright ones.
int ansi_foreground(int color) { return is_bright(color) ? ansi_normal(color) + 60 : ansi_normal(color); }

bool blinks(int color) { return (color & 16) != 0; }

// Rows and columns count from 0 here and from 1 on the wire, where a missing number means 1: row
// 4, column 0 becomes 5H, and the top left corner plain H.
std::string cursor_position(Position to) {
  if (to.row == 0 && to.column == 0) return csi + "H";
  if (to.column == 0) return csi + std::to_string(to.row + 1) + "H";
  return csi + std::to_string(to.row + 1) + ";" + std::to_string(to.column + 1) + "H";
}

std::string relative_move(int count, char direction) {
  return count == 1 ? csi + direction : csi + std::to_string(count) + direction;
}

// Builds the bytes of one update, keeping `view` in step with them.
class UpdateWriter {
 public:
  UpdateWriter(TerminalView view, const Cp437Codec& codec, const DrawingRules& rules)
      : view_(std::move(view)), codec_(&codec), rules_(&rules) {}

  const std::string& bytes() const { return bytes_; }
  TerminalView& view() { return view_; }

  void set_color(int color) {
    if (view_.color == color) return;
    // The short forms need a known colour and unchanged blinking, since neither of them can switch
    // blinking off. From 12 to 7 this one sends 22;37, from 7 to 12 just 91.
    if (rules_->palette == Palette::sixteen && view_.color && blinks(*view_.color) == blinks(color)) {
      // The Linux console keeps the intensity of 90-97 through 30-37: from a
      // bright colour to a normal one, the intensity is reset with it.
      const bool dims = is_bright(*view_.color) && !is_bright(color);
      bytes_ += csi + (dims ? "22;" : "") + std::to_string(ansi_foreground(color)) + "m";
    } else if (rules_->palette == Palette::eight && view_.color && blinks(*view_.color) == blinks(color) &&
               (is_bright(color) || !is_bright(*view_.color))) {
      // The same intensity, or brighter: the colour, with bold if it comes.
      const bool brightens = is_bright(color) && !is_bright(*view_.color);
      bytes_ += csi + (brightens ? "1;" : "") + std::to_string(ansi_normal(color)) + "m";
    } else bytes_ += color_sequence(color, rules_->palette);
    view_.color = color;
  }

  // Blanks need only the black background, which every colour here has.
  void ensure_known_color(int fallback) {
    if (!view_.color) set_color(fallback);
  }

  // The absolute address works from anywhere and is the one to beat; the others need a known
  // cursor in the same row or column. From column 9 to 11 in row 4 the address takes 7 bytes, the
  // relative move 4, and repeating two one-byte glyphs 2, so the glyphs win. On a tie the earlier
  // candidate stays.
  void move_to(Position to) {
    if (view_.cursor == to) return;
    std::string best = cursor_position(to);
    const auto consider = [&best](std::string candidate) {
      if (candidate.size() < best.size()) best = std::move(candidate);
    };
    if (view_.cursor && view_.cursor->row == to.row) {
      const int from = view_.cursor->column;
      if (to.column > from) {
        consider(relative_move(to.column - from, 'C'));
        if (auto same = redraw_of_gap(to.row, from, to.column)) consider(*same);
      } else {
        consider(relative_move(from - to.column, 'D'));
        if (to.column == 0) consider("\r");
      }
    } else if (view_.cursor && view_.cursor->column == to.column) {
      const int rows = to.row - view_.cursor->row;
      consider(rows > 0 ? relative_move(rows, 'B') : relative_move(-rows, 'A'));
    }
    bytes_ += best;
    view_.cursor = to;
  }

  void put(int row, int column, const Cell& cell) {
    move_to(Position{row, column});
    if (cell.is_blank()) ensure_known_color(cell.color);
    else set_color(cell.color);
    bytes_ += glyph_bytes(cell.glyph);
    // The colour in force is recorded, not the cell's own, because a blank is written in whatever
    // colour is already set.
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

  // Needs `count` below scrolling_rows, as the shift of the cells relies on it. Line feeds on the
  // region's last row scroll that region alone: with a count of 2, row 2 becomes row 0 and the
  // region's last two rows are erased.
  void scroll(std::uint64_t count, int blank_color) {
    ensure_known_color(blank_color);
    bytes_ += csi + "1;" + std::to_string(scrolling_rows) + "r";
    view_.cursor.reset();  // setting the region moves the cursor
    move_to(Position{scrolling_rows - 1, 0});
    bytes_.append(count, '\n');
    bytes_ += csi + "r";
    view_.cursor.reset();
    auto& cells = view_.cells;
    const auto shift = static_cast<int>(count);
    std::move(cells.begin() + shift, cells.begin() + scrolling_rows, cells.begin());
    for (int row = scrolling_rows - shift; row < scrolling_rows; ++row) cells[row].fill(erased());
  }

  void clear(int blank_color) {
    ensure_known_color(blank_color);
    // Erasing leaves the cursor where it was, so view_.cursor still holds.
    bytes_ += csi + "2J";
    for (auto& row : view_.cells) row.fill(erased());
  }

  void show_cursor(bool visible) {
    if (!rules_->hides_cursor || view_.cursor_visible == visible) return;
    bytes_ += visible ? csi + "?25h" : csi + "?25l";
    view_.cursor_visible = visible;
  }

 private:
  // An erased cell: a black blank where erases take the current
  // background, else not known to be black.
  Cell erased() const {
    if (!rules_->erase_in_color) return Cell{'\0', 0};
    return Cell{' ', static_cast<std::uint8_t>(*view_.color)};
  }

  // A glyph in the terminal's encoding; never a control byte.
  std::string glyph_bytes(char glyph) const {
    const auto byte = static_cast<unsigned char>(glyph);
    if (byte < 0x20 || byte == 0x7F) return "?";
    return codec_->to_outside(std::string_view(&glyph, 1));
  }

  // The cells between the cursor and `end` as they are, when writing them
  // again changes nothing.
  std::optional<std::string> redraw_of_gap(int row, int from, int end) const {
    if (!view_.color) return std::nullopt;
    std::string same;
    for (int column = from; column < end; ++column) {
      const Cell& cell = view_.cells[row][column];
      // A '\0' glyph marks a cell of unknown content, which cannot be repeated; a blank fits in
      // any colour.
      if (cell.glyph == '\0' || (!cell.is_blank() && cell.color != *view_.color)) return std::nullopt;
      same += glyph_bytes(cell.glyph);
    }
    return same;
  }

  TerminalView view_;
  // Pointers, not references, keep the writer assignable, as replacing `best` in render_update
  // requires.
  const Cp437Codec* codec_;
  const DrawingRules* rules_;
  std::string bytes_;
};

}  // namespace

TerminalView TerminalView::unknown() {
  TerminalView view;
  for (auto& row : view.cells) row.fill(Cell{'\0', 0});
  return view;
}

// Starts from a reset, so the result does not depend on what was set before: 12 gives 0;1;31;40
// with eight colours, 0;91;40 with sixteen and 0;1 in monochrome.
std::string color_sequence(int color, Palette palette) {
  const std::string blink = blinks(color) ? ";5" : "";
  switch (palette) {
    case Palette::eight:
      return csi + "0" + (is_bright(color) ? ";1" : "") + blink + ";" + std::to_string(ansi_normal(color)) + ";40m";
    case Palette::monochrome: return csi + "0" + (is_bright(color) ? ";1" : "") + blink + "m";
    case Palette::sixteen: break;
  }
  return csi + "0" + blink + ";" + std::to_string(ansi_foreground(color)) + ";40m";
}

std::string render_update(TerminalView& view, const Frame& wanted, std::uint64_t scrolls, const Cp437Codec& codec,
                          const DrawingRules& rules) {
  const int blank_color = wanted.cells[screen_rows - 1][0].color;
  // A cursor to be shown appears only once it is in place; one to be hidden is hidden by `start`,
  // before the drawing.
  const auto finish = [&](UpdateWriter& writer) {
    writer.draw_changes(wanted.cells);
    if (wanted.cursor_visible) {
      writer.move_to(wanted.cursor);
      writer.show_cursor(true);
    }
  };
  const auto start = [&]() {
    UpdateWriter writer(view, codec, rules);
    if (!wanted.cursor_visible) writer.show_cursor(false);
    return writer;
  };

  UpdateWriter best = start();
  if (rules.scroll_region && scrolls > 0 && scrolls < static_cast<std::uint64_t>(scrolling_rows))
    best.scroll(scrolls, blank_color);
  finish(best);
  const auto try_instead = [&](auto prepare) {
    UpdateWriter other = start();
    prepare(other);
    finish(other);
    if (other.bytes().size() < best.bytes().size()) best = std::move(other);
  };
  // With no scrolls the first candidate is already the plain redraw, so this rival is worth
  // building only when there were some.
  if (rules.scroll_region && scrolls > 0) try_instead([](UpdateWriter&) {});
  try_instead([&](UpdateWriter& writer) { writer.clear(blank_color); });

  // `view` stays as it was until here, since each candidate starts from a copy of it.
  view = std::move(best.view());
  return best.bytes();
}

// Resetting the scrolling region moves the cursor, so the position has to follow it. A column past
// the last is brought back to the last one.
std::string give_back_sequence(Position position, const DrawingRules& rules) {
  return csi + "0m" + (rules.scroll_region ? csi + "r" : "") +
         cursor_position(Position{position.row, std::min(position.column, screen_columns - 1)}) +
         (rules.hides_cursor ? csi + "?25h" : "");
}

}  // namespace qrv
