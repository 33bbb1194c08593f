#include "keyboard/terminal_keyboard.h"

#include <algorithm>

#include "device_interfaces/device_outcomes.h"
#include "keyboard/line_editor.h"

namespace qrv {

Key TerminalKeyboard::next_key(Screen& screen) {
  for (;;) {
    const bool shows = screen.fits();
    if (shows && terminal_.take_screen_hidden()) {
      // Whatever was typed before the screen showed again, read or not.
      while (take_keys(clock_.now()) > 0) {}
      keep_only_acting_keys();
    }
    if (!shows) keep_only_acting_keys();
    if (shows && thrown_away_) {
      thrown_away_ = false;
      screen.beep();
    }
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (breaks_.take()) return Key{KeyKind::break_key};
    screen.flush();
    take_keys(decoder_.deadline());
  }
}

void TerminalKeyboard::keep_only_acting_keys() {
  const auto acts = [](const Key& key) { return key.kind == KeyKind::break_key || key.kind == KeyKind::suspend; };
  const std::size_t before = keys_.size();
  std::erase_if(keys_, [&acts](const Key& key) { return !acts(key); });
  thrown_away_ = thrown_away_ || keys_.size() != before;
}

std::size_t TerminalKeyboard::take_keys(std::optional<KeyDecoder::time_point> deadline) {
  char bytes[256];
  const std::size_t count = read_keys(bytes, sizeof bytes, deadline);
  const auto now = clock_.now();
  auto keys = count > 0 ? decoder_.feed(std::string_view(bytes, count), now) : decoder_.expire(now);
  // The console's Pause is Ctrl-Break with Ctrl held, as on the PC, where
  // Pause alone held the screen; on a terminal that cannot tell, it is the
  // break key, so that Ctrl-Break works on every keymap.
  for (Key& key : keys)
    if (key.kind == KeyKind::pause)
      key.kind = terminal_.control_held().value_or(true) ? KeyKind::break_key : KeyKind::inert;
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  return count;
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
      case EditOutcome::editing: screen.show_edit(editor.text(), editor.cursor()); break;
      case EditOutcome::refused: screen.beep(); break;
      case EditOutcome::done: screen.end_edit(editor.text(), editor.cursor()); return editor.text();
      case EditOutcome::break_key:
        keys_.clear();
        terminal_.discard_typeahead();
        screen.end_edit(editor.text(), editor.text().size());
        throw BreakKey{};
    }
  }
}

// Any key, whatever the terminal's size: the clerk has the ending in view.
void TerminalKeyboard::await_any_key(Screen& screen) {
  keys_.clear();
  terminal_.discard_typeahead();
  breaks_.take();
  for (;;) {
    screen.flush();  // drawn anew after a resize
    char bytes[256];
    if (read_keys(bytes, sizeof bytes, std::nullopt) > 0 || breaks_.take()) return;
  }
}

std::size_t TerminalKeyboard::read_keys(char* buffer, std::size_t size,
                                        std::optional<KeyDecoder::time_point> deadline) {
  std::optional<std::chrono::milliseconds> wait;
  if (deadline)
    wait =
        std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(*deadline - clock_.now()));
  return terminal_.read_keys(buffer, size, wait);
}

}  // namespace qrv
