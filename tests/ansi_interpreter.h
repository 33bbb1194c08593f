// A small terminal for tests: applies the bytes the renderer sends (the
// subset of ANSI it may use, xterm's behaviour) to a screen of cells.
// Anything else it reports as unexpected.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/cp437_codec.h"
#include "terminal/screen_model.h"

namespace qrv::testing {

class AnsiInterpreter {
 public:
  explicit AnsiInterpreter(const Cp437Codec& codec);

  void apply(std::string_view bytes);

  const ScreenImage& cells() const { return cells_; }
  Position cursor() const { return cursor_; }
  bool cursor_visible() const { return cursor_visible_; }
  int bells() const { return bells_; }
  const std::vector<std::string>& unexpected() const { return unexpected_; }

 private:
  void print(char pc_glyph);
  void line_feed();
  void control_sequence(const std::string& parameters, char final);
  void select_graphic_rendition(const std::vector<int>& parameters);

  const Cp437Codec& codec_;
  ScreenImage cells_{};
  Position cursor_{};
  bool pending_wrap_ = false;
  bool cursor_visible_ = true;
  int color_ = default_color;
  int top_ = 0;
  int bottom_ = screen_rows - 1;
  int bells_ = 0;
  std::string sequence_;
  std::string character_;
  std::vector<std::string> unexpected_;
};

// Cells compared as they look: blanks in any colour are alike.
bool looks_alike(const ScreenImage& a, const ScreenImage& b);
std::string describe_difference(const ScreenImage& a, const ScreenImage& b);

}  // namespace qrv::testing
