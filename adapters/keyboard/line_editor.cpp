/*
 * Applies one key at a time to a line of text, a cursor and an insert mode, and tells the caller
 * what to do next: redraw, refuse, finish or break. Typed characters and the spaces of a Tab both
 * go through type(), which keeps the length limit. The cursor stays between 0 and the text's size.
 */
#include "keyboard/line_editor.h"

#include <algorithm>

#include "keyboard/tab_stops.h"

namespace qrv {

bool LineEditor::type(char character) {
  // At the end of the text there is nothing to overwrite, so even overwrite mode appends there and
  // the limit applies.
  const bool replaces = !inserting_ && cursor_ < text_.size();
  if (!replaces && text_.size() >= line_limit) return false;
  if (replaces) text_[cursor_] = character;
  else text_.insert(cursor_, 1, character);
  ++cursor_;
  return true;
}

// Spaces up to the next tab stop, all or none.
EditOutcome LineEditor::type_spaces_to_tab_stop() {
  const std::size_t count = spaces_to_tab_stop(cursor_);
  // Overwritten characters add no length: with the cursor at 5 in 6 characters, 3 spaces replace 1
  // and the text grows to 8. Checking this first means no type() below can fail halfway.
  const std::size_t replaced = inserting_ ? 0 : std::min(count, text_.size() - cursor_);
  if (text_.size() + count - replaced > line_limit) return EditOutcome::refused;
  for (std::size_t i = 0; i < count; ++i) type(' ');
  return EditOutcome::editing;
}

EditOutcome LineEditor::apply(const Key& key) {
  switch (key.kind) {
    case KeyKind::character: return type(key.character) ? EditOutcome::editing : EditOutcome::refused;
    case KeyKind::refused:
    case KeyKind::inert:
    case KeyKind::pause: return EditOutcome::refused;
    case KeyKind::tab: return type_spaces_to_tab_stop();
    case KeyKind::backspace:
      if (cursor_ > 0) text_.erase(--cursor_, 1);
      return EditOutcome::editing;
    case KeyKind::del:
      if (cursor_ < text_.size()) text_.erase(cursor_, 1);
      return EditOutcome::editing;
    case KeyKind::left:
      if (cursor_ > 0) --cursor_;
      return EditOutcome::editing;
    case KeyKind::right:
      if (cursor_ < text_.size()) ++cursor_;
      return EditOutcome::editing;
    case KeyKind::home: cursor_ = 0; return EditOutcome::editing;
    case KeyKind::end: cursor_ = text_.size(); return EditOutcome::editing;
    case KeyKind::insert: inserting_ = !inserting_; return EditOutcome::editing;
    case KeyKind::escape:
      text_.clear();
      cursor_ = 0;
      return EditOutcome::editing;
    case KeyKind::enter: return EditOutcome::done;
    case KeyKind::break_key: return EditOutcome::break_key;
    case KeyKind::suspend: break;  // the keyboard handles it; the line is unchanged
  }
  return EditOutcome::editing;
}

}  // namespace qrv
