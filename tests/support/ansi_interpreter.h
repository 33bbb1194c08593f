// A small terminal for tests: applies the bytes the renderer sends (the
// subset of ANSI it may use, and ESC ( B, the ASCII character set, which
// xterm's sgr0 sends with SGR 0) to a screen of cells, by xterm's rules or the
// Linux console's, with or without erasing in the current background, 25
// rows or fewer. Anything else it reports as unexpected.
//
// It is a check as much as a screen, which is why it is not libvterm: a
// full emulator takes any sequence silently, where this one knows only
// what the renderer may send and names the rest; and the differences the
// renderer draws around (the Linux console's intensity, erases without the
// current background, fewer rows) are switches of its rules, where
// libvterm is one xterm-like terminal. The real terminals (tmux, GNU
// screen, xterm, st) are tried whole in the terminal tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charset/cp437_codec.h"
#include "screen/screen_model.h"

namespace qrv::testing {

// Where terminals differ in what they make of the same bytes.
struct TerminalRules {
  // The Linux console (console_codes(4)): 90-97 set the colour and the
  // intensity, 30-37 the colour alone, 22 and 0 clear the intensity. In
  // xterm 30-37 are the normal colours whatever came before.
  bool linux_intensity = false;
  // Erases and scrolled-in rows take the current background (bce); without
  // it they take the terminal's own, which is not black.
  bool erase_in_color = true;
  int rows = screen_rows;
};

class AnsiInterpreter {
 public:
  explicit AnsiInterpreter(const Cp437Codec& codec, TerminalRules rules = {});

  void apply(std::string_view bytes);

  const ScreenImage& cells() const { return cells_; }
  Position cursor() const { return cursor_; }
  bool cursor_visible() const { return cursor_visible_; }
  int bells() const { return bells_; }
  const std::vector<std::string>& unexpected() const { return unexpected_; }
  // The first cell, row by row, that shows the terminal's own background
  // instead of black.
  std::optional<Position> first_cell_not_on_black() const;

 private:
  void print(char pc_glyph);
  void line_feed();
  void control_sequence(const std::string& parameters, char final);
  void select_graphic_rendition(const std::vector<int>& parameters);
  void erase_row(int row);

  const Cp437Codec& codec_;
  TerminalRules rules_;
  ScreenImage cells_{};
  std::array<std::array<bool, screen_columns>, screen_rows> own_background_{};
  Position cursor_{};
  bool pending_wrap_ = false;
  bool cursor_visible_ = true;
  int color_ = default_color;
  int top_ = 0;
  int bottom_;
  int bells_ = 0;
  std::string sequence_;
  std::string character_;
  std::vector<std::string> unexpected_;
};

// Cells of the first `rows` rows compared as they look: blanks in any colour
// are alike.
bool looks_alike(const ScreenImage& a, const ScreenImage& b, int rows = screen_rows);
std::string describe_difference(const ScreenImage& a, const ScreenImage& b, int rows = screen_rows);

}  // namespace qrv::testing
