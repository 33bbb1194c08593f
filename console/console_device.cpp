/*
 * Ties the console's screen, input and tones together for prompts, tunes and the closing message.
 * Text is flushed before a tune or a wait, so the user sees it first.
 */
#include <chrono>
#include <thread>

#include "console/console_device.h"
#include "console/endings.h"
#include "console/signal_events.h"

namespace qrv {

Text Console::read_line(const Text& prompt, bool stay_on_line) {
  screen_.print_text(prompt);
  screen_.begin_edit();
  // Checked after begin_edit, so that end_edit has an edit to close before the break is thrown.
  if (take_break_request()) {  // SIGINT while drawing or printing
    screen_.end_edit({}, 0);
    throw BreakKey{};
  }
  const Text value = input_.read_value(screen_);
  if (!stay_on_line) screen_.print_line("");
  return value;
}

void Console::play_tones(std::string_view notes) {
  screen_.flush();
  tones_.play(notes);
}

void Console::closing_prompt() {
  if (closing_key_ == nullptr) return;
  screen_.write_ending("\r\nHit any key to return to system");
  screen_.flush();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  closing_key_->await_any_key();
  screen_.write_ending("\r\n");
  screen_.flush();
}

}  // namespace qrv
