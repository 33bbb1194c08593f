#include "screen/stream_screen.h"

namespace qrv {

void StreamScreen::print_text(const Text& text) { sink_.write(codec_.to_outside(text)); }

void StreamScreen::print_line(const Text& text) { sink_.write(codec_.to_outside(text) + "\r\n"); }

void StreamScreen::begin_edit() {
  if (echo_) echo_->begin();
}

void StreamScreen::show_edit(const Text& value, std::size_t cursor) {
  if (echo_) sink_.write(echo_->update(value, cursor));
}

// The finished value is all a log can show of the editing; an echo is left
// at the value's end, where the output goes on.
void StreamScreen::end_edit(const Text& value, std::size_t) {
  if (echo_) sink_.write(echo_->update(value, value.size()));
  else print_text(value);
}

void StreamScreen::beep() {
  if (echo_) sink_.write("\a");
}

void StreamScreen::write_ending(const Text& text) { print_text(text); }

}  // namespace qrv
