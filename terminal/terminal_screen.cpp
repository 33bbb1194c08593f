/*
 * Keeps a model of the screen and sends the terminal updates to match it. The drawing calls change
 * model_ and then call changed(); flush renders the step from view_, what the terminal is taken to
 * show, to the model and writes it. A redraw request makes view_ unknown, so that the next drawing
 * starts from nothing.
 */
#include "terminal/terminal_screen.h"

#include "services/run_outcomes.h"

namespace qrv {

void TerminalScreen::clear() {
  model_.clear();
  changed();
}

void TerminalScreen::print_text(const Text& text) {
  model_.print_text(text);
  changed();
}

void TerminalScreen::print_line(const Text& text) {
  model_.print_line(text);
  changed();
}

void TerminalScreen::begin_edit() {
  model_.begin_edit();
  changed();
}

void TerminalScreen::show_edit(const Text& value, std::size_t cursor) {
  model_.show_edit(value, cursor);
  changed();
}

void TerminalScreen::end_edit(const Text& value, std::size_t cursor) {
  model_.end_edit(value, cursor);
  changed();
}

void TerminalScreen::write_ending(const Text& text) {
  model_.write_ending(text);
  changed();
}

void TerminalScreen::take_redraw_request() {
  if (!terminal_.take_redraw_request()) return;
  view_ = TerminalView::unknown();
  dirty_ = true;
  size_.reset();
}

bool TerminalScreen::fits() {
  take_redraw_request();
  if (!size_) size_ = terminal_.size();
  return size_->columns >= screen_columns && size_->rows >= screen_rows;
}

void TerminalScreen::flush() {
  // Asked before dirty_ is tested, because fits may take a redraw request and set it.
  const bool whole_screen_shows = fits();
  if (!dirty_ && !bell_) return;
  if (!whole_screen_shows) {
    if (!asking_for_size_)
      terminal_.write("\x1b[0m\x1b[r\r\nPlease make this terminal at least 80 columns by 25 rows.\r\n");
    asking_for_size_ = true;
    // The message has overwritten part of the screen. dirty_ is left alone, so pending changes are
    // still drawn once the terminal is large enough.
    view_ = TerminalView::unknown();
    bell_ = false;
    return;
  }
  asking_for_size_ = false;
  ScreenImage uncolored;
  if (!colors_) {
    // Every cell in the one colour the terminal is taken to have already.
    uncolored = model_.cells();
    for (auto& row : uncolored)
      for (Cell& cell : row) cell.color = default_color;
    view_.color = default_color;
  }
  // Only scrolls since the last drawing count: 12 in all with 9 drawn gives 3.
  std::string bytes = render_update(
      view_, Frame{colors_ ? model_.cells() : uncolored, model_.cursor(), model_.cursor_visible()},
      model_.scroll_count() - drawn_scrolls_, codec_);
  drawn_scrolls_ = model_.scroll_count();
  if (bell_) bytes += '\a';
  dirty_ = bell_ = false;
  terminal_.set_give_back(give_back_sequence(model_.position()));
  if (!bytes.empty()) terminal_.write(bytes);
}

void TerminalScreen::give_back() {
  if (!terminal_.gone()) {
    try {
      model_.show_cursor(false);
      flush();
    } catch (const DeviceFailure&) {
      // gone while drawing: restore the modes all the same
    }
  }
  // Set here as well, since flush can return or throw before it gets that far.
  terminal_.set_give_back(give_back_sequence(model_.position()));
  terminal_.restore();
}

}  // namespace qrv
