// The console of a run: a screen, a line input, a speaker and, when both
// standard input and output are the terminal, a keyboard for the closing
// prompt.
#pragma once

#include <string_view>

#include "device_interfaces/line_input.h"
#include "device_interfaces/screen.h"
#include "device_interfaces/tone_player.h"

namespace qrv {

class RunConsole {
 public:
  RunConsole(Screen& screen, LineInput& input, TonePlayer& tones, ClosingKeyWait* closing_key)
      : screen_(screen), input_(input), tones_(tones), closing_key_(closing_key) {}

  void clear_screen() { screen_.clear(); }
  void set_color(int color) { screen_.set_color(color); }
  void print_text(const Text& text) { screen_.print_text(text); }
  void print_line(const Text& text) { screen_.print_line(text); }
  Text read_line(const Text& prompt, bool stay_on_line);
  void play_tones(std::string_view notes);
  // Draws what is pending before the program waits on another device.
  void flush() { screen_.flush(); }

  // Ending texts at the print position, drawn at once: the run may end
  // right after them.
  void show_ending(const Text& text) {
    screen_.write_ending(text);
    screen_.flush();
  }
  // "Hit any key to return to system", on a console only.
  void closing_prompt();
  void give_back() { screen_.give_back(); }

 private:
  Screen& screen_;
  LineInput& input_;
  TonePlayer& tones_;
  ClosingKeyWait* closing_key_;
};

}  // namespace qrv
