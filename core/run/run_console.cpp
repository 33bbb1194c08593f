/*
 * Carries out the console steps that need several devices together, drawing the screen before a
 * tune or the closing key holds the program.
 */
#include "run/run_console.h"

#include <chrono>
#include <thread>

namespace qrv {

Text RunConsole::read_line(const Text& prompt, bool stay_on_line) {
  screen_.print_text(prompt);
  screen_.begin_edit();
  const Text value = input_.read_value(screen_);
  if (!stay_on_line) screen_.print_line("");
  return value;
}

void RunConsole::play_tones(std::string_view notes) {
  screen_.flush();
  tones_.play(notes);
}

void RunConsole::closing_prompt() {
  // Without a keyboard to answer it, the prompt is not shown either.
  if (closing_key_ == nullptr) return;
  screen_.write_ending("\r\nHit any key to return to system");
  screen_.flush();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  closing_key_->await_any_key(screen_);
  screen_.write_ending("\r\n");
  screen_.flush();
}

}  // namespace qrv
