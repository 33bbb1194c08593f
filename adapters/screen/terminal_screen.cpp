#include "screen/terminal_screen.h"

#include <algorithm>
#include <memory>
#include <string>

#include "device_interfaces/device_outcomes.h"
#include "screen/cursor_color.h"

namespace qrv {

namespace {

// The request to make the terminal larger, its words wrapped to `columns`,
// from the top of a cleared terminal.
std::string size_request(int columns, const DrawingRules& rules) {
  // The cursor stays at the end of the request: a line end after a request
  // that fills the terminal would scroll its first line away.
  const std::string words = "Please make this terminal at least " + std::to_string(screen_columns) + " columns by " +
                            std::to_string(scrolling_rows) + " rows.";
  const ControlStrings& strings = rules.strings;
  std::string request = strings.reset_attributes() + (strings.scroll_region() ? strings.whole_screen_region() : "") +
                        (strings.clear_screen.empty() ? strings.cursor_address({0, 0}) : strings.clear_screen);
  std::size_t line_length = 0;
  for (std::size_t start = 0; start < words.size();) {
    const std::size_t end = std::min(words.find(' ', start), words.size());
    const std::size_t length = end - start;
    if (line_length > 0 && line_length + 1 + length > static_cast<std::size_t>(columns)) {
      request += "\r\n";
      line_length = 0;
    } else if (line_length > 0) {
      request += ' ';
      ++line_length;
    }
    request.append(words, start, length);
    line_length += length;
    start = end + 1;
  }
  return request;
}

}  // namespace

TerminalScreen::TerminalScreen(Terminal& terminal, const Cp437Codec& codec, const DrawingRules& rules, bool colors)
    : terminal_(terminal),
      codec_(codec),
      rules_(rules),
      colors_(colors),
      own_colors_(!colors || rules.palette == Palette::monochrome) {
  // In the terminal's own colours, its own background is the one wanted,
  // and its cursor shows on it.
  if (own_colors_) {
    rules_.erase_in_color = true;
    rules_.light_cursor = false;
  }
}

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
  ending_ += text;
  changed();
}

void TerminalScreen::take_redraw_request() {
  if (!terminal_.take_redraw_request()) return;
  view_ = TerminalView::unknown();
  cursor_made_light_ = false;  // a stop gave the terminal back
  keypad_on_ = false;
  dirty_ = true;
  size_.reset();
}

bool TerminalScreen::fits() {
  take_redraw_request();
  if (!size_) size_ = terminal_.size();
  return size_->columns >= screen_columns && size_->rows >= scrolling_rows;
}

void TerminalScreen::ask_for_size() {
  std::string bytes;
  // Laid out anew whenever the width changes, with the ending so far under
  // it: the prompt the clerk answers stays readable.
  if (!asking_for_size_ || asked_columns_ != size_->columns) {
    bytes = size_request(size_->columns, rules_);
    asked_columns_ = size_->columns;
    ending_shown_ = 0;
  }
  // The ending starts on a line of its own.
  if (ending_shown_ == 0 && !ending_.empty() && ending_.front() != '\r') bytes += "\r\n";
  bytes += codec_.to_outside(std::string_view(ending_).substr(ending_shown_));
  ending_shown_ = ending_.size();
  asking_for_size_ = true;
  terminal_.note_screen_hidden();  // the keys typed meanwhile are the keyboard's to sort out
  view_ = TerminalView::unknown();
  bells_ = 0;
  // In the terminal's own colours again, the cursor has its own colour.
  if (cursor_made_light_) bytes += black_cursor;
  cursor_made_light_ = false;
  // Attributes and scroll region were reset with the request; the cursor
  // stays after the text, where the shell goes on.
  set_give_back(rules_.strings.reset_attributes() + (rules_.strings.hides_cursor() ? rules_.strings.show_cursor : ""));
  if (!bytes.empty()) terminal_.write(bytes);
}

void TerminalScreen::flush() {
  const bool whole_screen_shows = fits();
  if (!dirty_ && bells_ == 0) return;
  if (!whole_screen_shows) {
    ask_for_size();
    return;
  }
  asking_for_size_ = false;  // the model shows the ending, if there is one
  rules_.rows = std::min(size_->rows, screen_rows);
  rules_.ends_at_terminals_corner = size_->rows == rules_.rows && size_->columns == screen_columns;
  // On the heap, and only for such a terminal: a dock's memory is mostly
  // its stack, whose deepest call this draw is.
  std::unique_ptr<ScreenImage> uncolored;
  if (own_colors_) {
    // Every cell in the one colour the terminal is taken to have already,
    // or, without colours, in its intensity alone (bright or normal, and
    // blinking).
    uncolored = std::make_unique<ScreenImage>(model_.cells());
    for (auto& row : *uncolored)
      for (Cell& cell : row)
        cell.color = static_cast<std::uint8_t>(
            !colors_ ? default_color : (cell.color & 16) | ((cell.color & 8) != 0 ? 15 : default_color));
    if (!colors_) view_.color = default_color;
  }
  std::string bytes;
  if (!keypad_on_) bytes = rules_.strings.keypad_on;
  keypad_on_ = true;
  if (rules_.light_cursor && !cursor_made_light_) bytes += light_cursor;
  cursor_made_light_ = rules_.light_cursor;
  bytes +=
      render_update(view_, Frame{uncolored ? *uncolored : model_.cells(), model_.cursor(), model_.cursor_visible()},
                    model_.scroll_count() - drawn_scrolls_, codec_, rules_);
  drawn_scrolls_ = model_.scroll_count();
  bytes.append(static_cast<std::size_t>(bells_), '\a');
  bells_ = 0;
  dirty_ = false;
  set_give_back(give_back_sequence(model_.position(), rules_));
  if (!bytes.empty()) terminal_.write(bytes);
}

void TerminalScreen::set_give_back(std::string modes) {
  modes += rules_.strings.keypad_off;
  if (rules_.light_cursor) modes += black_cursor;
  terminal_.set_give_back(modes);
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
  if (!asking_for_size_) set_give_back(give_back_sequence(model_.position(), rules_));
  terminal_.restore();
}

}  // namespace qrv
