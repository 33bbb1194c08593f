/*
 * Turns bytes from the terminal into keys, and keys into an edited line of text. next_key reads
 * and decodes bytes into keys_ and hands them out one at a time; read_value passes each to a
 * LineEditor and shows the result on the screen. await_any_key works on raw bytes and leaves the
 * decoder out.
 */
#include "terminal/terminal_keyboard.h"

#include <algorithm>

#include "services/run_outcomes.h"
#include "terminal/line_editor.h"

namespace qrv {

bool TerminalKeyboard::screen_shows(Screen& screen) {
  if (screen.fits()) return true;
  screen.flush();  // the request to make the terminal larger
  terminal_.await_signal();
  return false;
}

Key TerminalKeyboard::next_key(Screen& screen) {
  for (;;) {
    if (!screen_shows(screen)) continue;
    // Keys already decoded go out first; a break request is taken only once the queue is empty.
    if (!keys_.empty()) break;
    if (breaks_.take()) return Key{KeyKind::break_key};
    screen.flush();
    char bytes[256];
    const std::size_t count = read_keys(bytes, sizeof bytes, decoder_.deadline());
    const auto now = clock_.now();
    const auto keys = count > 0 ? decoder_.feed(std::string_view(bytes, count), now) : decoder_.expire(now);
    keys_.insert(keys_.end(), keys.begin(), keys.end());
  }
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

Text TerminalKeyboard::read_value(Screen& screen) {
  LineEditor editor;
  screen.show_edit(editor.text(), editor.cursor());
  for (;;) {
    const Key key = next_key(screen);
    if (key.kind == KeyKind::suspend) {
      screen.flush();
      terminal_.suspend();
      continue;
    }
    switch (editor.apply(key)) {
      case EditOutcome::editing:
        screen.show_edit(editor.text(), editor.cursor());
        break;
      case EditOutcome::refused:
        screen.beep();
        break;
      case EditOutcome::done:
        screen.end_edit(editor.text(), editor.cursor());
        return editor.text();
      case EditOutcome::broken:
        // Typed-ahead input sits in two places: decoded in keys_, and unread in the terminal.
        keys_.clear();
        terminal_.discard_typeahead();
        screen.end_edit(editor.text(), editor.text().size());
        throw BreakKey{};
    }
  }
}

void TerminalKeyboard::await_any_key(Screen& screen) {
  keys_.clear();
  terminal_.discard_typeahead();
  // A break asked for before this wait began must not end it.
  breaks_.take();
  for (;;) {
    if (!screen_shows(screen)) continue;
    screen.flush();  // drawn anew after a resize
    char bytes[256];
    if (read_keys(bytes, sizeof bytes, std::nullopt) > 0 || breaks_.take()) return;
  }
}

std::size_t TerminalKeyboard::read_keys(char* buffer, std::size_t size,
                                        std::optional<KeyDecoder::time_point> deadline) {
  std::optional<std::chrono::milliseconds> wait;
  // Rounded up, so that 0.4 ms left waits 1 ms instead of polling with 0 until the deadline; a
  // deadline already past gives 0.
  if (deadline)
    wait = std::max(std::chrono::milliseconds(0),
                    std::chrono::ceil<std::chrono::milliseconds>(*deadline - clock_.now()));
  return terminal_.read_keys(buffer, size, wait);
}

}  // namespace qrv
