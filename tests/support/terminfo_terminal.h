// A terminal for tests that knows only what its terminfo entry says: it
// learns the strings of the capabilities a screen is drawn with (read here
// with libtinfo, apart from the program's own reading) and applies the bytes
// it is sent by them, a screen of 80 columns. Where the entry's strings are
// ECMA-48's it also takes that standard's forms of them: CSI sequences whose
// kind, and for SGR whose parameters, the entry's own strings use. Anything
// else it reports as unexpected. Padding (NUL) is ignored, as terminals do.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "charset/cp437_codec.h"
#include "screen/screen_model.h"

namespace qrv::testing {

// The terminals of docks the screens are drawn on in tests, by TERM: the
// ANSI ones, those without colour, and the VT52, Wyse, ADM and HP families.
inline constexpr const char* terminals_of_docks[] = {"xterm-256color", "xterm",  "xterm-mono",    "vt100", "vt220",
                                                     "vt52",           "wy50",   "wy60",          "adm3a", "hp2621",
                                                     "linux",          "screen", "tmux-256color", "ansi"};

// A test's name for a TERM: its letters and digits.
std::string entry_test_name(const char* term);

class TerminfoTerminal {
 public:
  TerminfoTerminal(const std::string& term, const Cp437Codec& codec, int rows = screen_rows);

  // The entry was found and can place the cursor.
  bool usable() const { return usable_; }
  bool ecma48() const { return ecma48_; }
  bool shows_colors() const { return colors_; }
  bool shows_intensity() const { return intensity_; }

  void apply(std::string_view bytes);

  // What the entry says of its keyboard: the string a key capability (kbs,
  // kcub1, ...) sends, empty where it lists none; XON/XOFF flow control.
  std::string key(const std::string& name) const;
  bool flow_control() const { return flow_control_; }

  // Cells in PC colours as the terminal shows them: the colour where it has
  // colours (else grey), bright where bold or a bright colour, blinking.
  const ScreenImage& cells() const { return cells_; }
  Position cursor() const { return cursor_; }
  bool cursor_visible() const { return cursor_visible_; }
  // The keypad sends what the entry lists (smkx), now and at any time.
  bool keypad_on() const { return keypad_on_; }
  bool keypad_was_on() const { return keypad_was_on_; }
  const std::vector<std::string>& unexpected() const { return unexpected_; }

  // The cells of the first `rows` rows that differ from `wanted` in what
  // this terminal can show: glyphs, and for text its intensity and colour
  // where the terminal shows them. Empty where none does.
  std::string difference(const ScreenImage& wanted, int rows) const;

 private:
  // (Named apart from term.h's macros.)
  enum class Kind {
    to_cell,
    to_home,
    to_start,
    right,
    left,
    up,
    down,
    feed,
    wipe,
    region,
    scroll_up,
    plain,
    in_bold,
    in_blink,
    fg,
    bg,
    hide,
    show,
    ring,
    keypad_on,
    keypad_off
  };
  struct Action {
    Kind kind;
    int row = 0;
    int column = 0;
  };

  void learn(const std::string& sent, Action action);
  void learn_csi_kinds(const std::string& sent);
  // The longest learned string at the start of `bytes`; its length, 0: none.
  std::size_t apply_learned(std::string_view bytes);
  std::size_t apply_csi(std::string_view bytes);
  void act(const Action& action);
  void print(char pc_glyph);
  void line_feed();
  void set_graphic_rendition(int parameter);

  const Cp437Codec& codec_;
  int rows_;
  bool usable_ = false;
  bool ecma48_ = false;
  bool colors_ = false;
  bool intensity_ = false;
  bool wraps_at_once_ = false;  // am without xenl
  bool flow_control_ = false;
  std::map<std::string, std::string, std::less<>> keys_;
  std::map<std::string, Action, std::less<>> learned_;
  std::size_t longest_ = 0;
  std::set<std::string> csi_kinds_;  // private marker and final, as "?l"
  std::set<int> sgr_parameters_;
  std::set<std::string> private_sequences_;

  ScreenImage cells_{};
  Position cursor_{};
  bool pending_wrap_ = false;
  bool cursor_visible_ = true;
  bool keypad_on_ = false;
  bool keypad_was_on_ = false;
  int top_ = 0;
  int bottom_;
  int foreground_ = 7;  // ANSI's numbering
  bool bold_ = false;
  bool blink_ = false;
  std::string character_;
  std::vector<std::string> unexpected_;
};

}  // namespace qrv::testing
