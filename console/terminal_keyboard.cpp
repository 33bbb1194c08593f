/*
 * Turns the terminal's bytes into keys and the keys into one edited line. Decoded keys wait in a
 * queue that outlasts a call, so what was typed ahead serves the next line; the editor judges each
 * key and the screen shows the outcome.
 */
#include "console/terminal_keyboard.h"

#include "console/endings.h"
#include "console/line_editor.h"
#include "console/signal_events.h"

namespace qrv {

Key TerminalKeyboard::next_key(Screen& screen) {
  while (keys_.empty()) {
    // Asked only while the queue is empty, so keys already decoded come out before the break.
    if (take_break_request()) return Key{KeyKind::break_key};
    screen.flush();
    char bytes[256];
    const std::size_t count = terminal_.read_keys(bytes, sizeof bytes, decoder_.deadline());
    const auto now = KeyDecoder::Clock::now();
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
        // Decoded keys and unread bytes both go, or the rest of the typing would land in the next
        // line.
        keys_.clear();
        terminal_.discard_typeahead();
        screen.end_edit(editor.text(), editor.text().size());
        throw BreakKey{};
    }
  }
}

void TerminalKeyboard::await_any_key() {
  keys_.clear();
  terminal_.discard_typeahead();
  // Uses up a break requested earlier, which would otherwise end the wait below at once.
  take_break_request();
  char bytes[256];
  while (terminal_.read_keys(bytes, sizeof bytes, std::nullopt) == 0 && !take_break_request()) {
  }
}

}  // namespace qrv
