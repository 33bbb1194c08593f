// Screen text on a real terminal: the screen model, drawn at the terminal's
// top left whenever the program is about to wait. A terminal of 80 x 24
// shows it all but the always-blank row 25; a smaller one is asked to grow,
// and an ending meanwhile goes out as plain text.
#pragma once

#include <cstdint>
#include <optional>

#include "charset/cp437_codec.h"
#include "device_interfaces/screen.h"
#include "screen/screen_model.h"
#include "screen/terminal_renderer.h"
#include "tty/terminal.h"

namespace qrv {

class TerminalScreen final : public Screen {
 public:
  // Without `colors` (NO_COLOR, or a terminal without them), the screens are
  // drawn in the terminal's own colours: no colour sequence is sent.
  TerminalScreen(Terminal& terminal, const Cp437Codec& codec, const DrawingRules& rules = {}, bool colors = true);

  void clear() override;
  void set_color(int color) override { model_.set_color(color); }
  void print_text(const Text& text) override;
  void print_line(const Text& text) override;
  void begin_edit() override;
  void show_edit(const Text& value, std::size_t cursor) override;
  void end_edit(const Text& value, std::size_t cursor) override;
  void write_ending(const Text& text) override;
  void beep() override { ++bells_; }
  // False while the terminal is smaller than 80 x 24; its size is read anew
  // after a resize or a stop.
  bool fits() override;
  void flush() override;
  void give_back() override;

  const ScreenModel& model() const { return model_; }

 private:
  void changed() { dirty_ = true; }
  // After a resize or a stop, the terminal shows what it will: all is
  // drawn anew, at the size it has now.
  void take_redraw_request();

  // While the terminal is too small: the request to make it larger, once,
  // then the endings as plain text.
  void ask_for_size();
  // What gives the terminal back: `modes` undone, and the cursor's own
  // colour again where it was made light.
  void set_give_back(std::string modes);

  Terminal& terminal_;
  const Cp437Codec& codec_;
  DrawingRules rules_;
  bool colors_;
  // The cells not drawn in the PC colours: in the terminal's own colour,
  // or, without colours, in their intensity alone.
  bool own_colors_;
  ScreenModel model_;
  TerminalView view_ = TerminalView::unknown();
  std::uint64_t drawn_scrolls_ = 0;
  bool dirty_ = false;
  int bells_ = 0;
  bool asking_for_size_ = false;
  int asked_columns_ = 0;  // the width the request is laid out for
  // The run's ending written so far (a failure report, the break and the
  // closing prompt), and how much of it shows under the size request: a
  // terminal too small shows it as plain text, whenever it became too small.
  Text ending_;
  std::size_t ending_shown_ = 0;
  bool cursor_made_light_ = false;    // since the terminal last had it back
  bool keypad_on_ = false;            // likewise: its keys send what the entry lists
  std::optional<TerminalSize> size_;  // read anew only after a resize or a stop
};

}  // namespace qrv
