#include "terminal/stream_screen.h"

namespace qrv {

void StreamScreen::print_text(const Text& text) { sink_.write(codec_.to_outside(text)); }

void StreamScreen::print_line(const Text& text) { sink_.write(codec_.to_outside(text) + "\r\n"); }

// The finished value is all a log can show of the editing.
void StreamScreen::end_edit(const Text& value, std::size_t) { print_text(value); }

void StreamScreen::write_ending(const Text& text) { print_text(text); }

}  // namespace qrv
