/*
 * Draws a screen model as SVG. screen_svg() walks the rows, gathers neighbouring cells of one
 * colour into a run and hands it to text_run(), which turns cell positions into pixels and escapes
 * the glyphs. SVG paints in document order, so the black background is written first, then the
 * text, then the cursor's bar.
 */
#include "tests/support/screen_svg.h"

#include <cstdio>

namespace qrv::testing {

namespace {

constexpr int cell_width = 9;
constexpr int cell_height = 18;

// The sixteen colours of the PC's text mode.
constexpr const char* pc_colors[16] = {"#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA",
                                       "#AA5500", "#AAAAAA", "#555555", "#5555FF", "#55FF55", "#55FFFF",
                                       "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

// Quotes stay as they are, since the result is used only as element content, not inside an
// attribute.
std::string escaped(const std::string& text) {
  std::string result;
  for (const char c : text) {
    if (c == '&') result += "&amp;";
    else if (c == '<') result += "&lt;";
    else if (c == '>') result += "&gt;";
    else result += c;
  }
  return result;
}

std::string number(int value) { return std::to_string(value); }

// One run of cells of one colour, from `column` of `row`.
std::string text_run(int row, int column, int color, const std::string& glyphs) {
  // The y is the text's baseline, 14 pixels into the 18 of its row: column 10 of row 2 goes to x
  // 90, y 50. The low four bits of the colour choose the palette entry and bit 16 the blinking.
  return "  <text x=\"" + number(column * cell_width) + "\" y=\"" + number(row * cell_height + 14) + "\" fill=\"" +
         pc_colors[color & 15] + "\"" + ((color & 16) ? " class=\"blink\"" : "") + ">" + escaped(glyphs) + "</text>\n";
}

}  // namespace

std::string screen_svg(const ScreenModel& model, const Cp437Codec& codec, const std::string& title) {
  const int width = screen_columns * cell_width;
  const int height = screen_rows * cell_height;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xml:space=\"preserve\" width=\"" + number(width) +
                    "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) + " " + number(height) +
                    "\" role=\"img\">\n  <title>" + escaped(title) + "</title>\n" +
                    "  <style>text { font-family: 'DejaVu Sans Mono', Consolas, monospace; font-size: 15px; "
                    "white-space: pre; } .blink { animation: blink 1s steps(1) infinite; } "
                    "@keyframes blink { 50% { opacity: 0; } }</style>\n" +
                    "  <rect width=\"100%\" height=\"100%\" fill=\"#000000\"/>\n";
  for (int row = 0; row < screen_rows; ++row) {
    int column = 0;
    while (column < screen_columns) {
      const Cell& first = model.at(row, column);
      if (first.is_blank()) {
        ++column;
        continue;
      }
      // A run of one colour, blanks inside it kept, trailing blanks left out.
      int end = column;
      std::string glyphs;
      for (int next = column; next < screen_columns; ++next) {
        const Cell& cell = model.at(row, next);
        // A blank's own colour does not end the run. `end` moves only past cells that are not
        // blank, and the first one is not, so each pass of the outer loop gets further along the
        // row.
        if (!cell.is_blank() && cell.color != first.color) break;
        glyphs += codec.to_outside(std::string(1, cell.glyph));
        if (!cell.is_blank()) end = next + 1;
      }
      glyphs.resize(glyphs.find_last_not_of(' ') + 1);
      svg += text_run(row, column, first.color, glyphs);
      column = end;
    }
  }
  if (model.cursor_visible()) {
    const Position cursor = model.cursor();
    // A cursor on a cell with black foreground is drawn in colour 7, as black would not show on
    // the background.
    const int color = model.at(cursor.row, cursor.column).color & 15;
    svg += "  <rect x=\"" + number(cursor.column * cell_width) + "\" y=\"" + number(cursor.row * cell_height + 15) +
           "\" width=\"" + number(cell_width) + "\" height=\"2\" fill=\"" + pc_colors[color == 0 ? 7 : color] +
           "\"/>\n";
  }
  return svg + "</svg>\n";
}

}  // namespace qrv::testing
