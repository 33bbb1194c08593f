#include "terminfo/terminfo.h"

// term.h's capability names are macros: it stays in this file.
#include <term.h>

#include <string_view>

#include "tty/terminal_line.h"

namespace qrv {

namespace {

// tputs hands its output a byte at a time to a function without context.
std::string* tputs_output = nullptr;

int keep_byte(int byte) {
  tputs_output->push_back(static_cast<char>(byte));
  return byte;
}

// An entry's string, null where it is absent or cancelled (-1).
const char* present(const char* value) { return value == reinterpret_cast<const char*>(-1) ? nullptr : value; }

// `text` without its padding ($<5>, $<2*>), but for what is mandatory
// ($<5/>).
std::string without_optional_padding(std::string_view text) {
  std::string kept;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = text.find("$<", at);
    const std::size_t end = start == std::string_view::npos ? start : text.find('>', start);
    if (end == std::string_view::npos) {
      kept += text.substr(at);
      break;
    }
    const std::string_view delay = text.substr(start + 2, end - start - 2);
    const bool is_delay = !delay.empty() && delay.find_first_not_of("0123456789.*/") == std::string_view::npos;
    const bool mandatory = delay.find('/') != std::string_view::npos;
    kept += text.substr(at, (is_delay && !mandatory ? start : end + 1) - at);
    at = end + 1;
  }
  return kept;
}

std::string padded(const char* text, bool pads) {
  std::string bytes;
  if (text == nullptr) return bytes;
  const std::string unpadded = pads ? std::string() : without_optional_padding(text);
  tputs_output = &bytes;
  tputs(pads ? text : unpadded.c_str(), 1, keep_byte);
  tputs_output = nullptr;
  return bytes;
}

// Whether the entry's padding is needed on `line`: without flow control,
// from the speed the entry says padding starts at.
bool needs_padding(int line) {
  if (xon_xoff > 0) return false;
  const auto speed = line_speed(line);
  return padding_baud_rate <= 0 || !speed || *speed >= padding_baud_rate;
}

}  // namespace

Terminfo::~Terminfo() {
  if (entry_read_) del_curterm(cur_term);
}

bool Terminfo::read(const char* term, int line) {
  int error = 0;
  // Nothing is written to the terminal; the line's speed is what padding
  // is reckoned for.
  entry_read_ = setupterm(term, line, &error) == 0;
  if (entry_read_) pads_ = needs_padding(line);
  return entry_read_;
}

bool Terminfo::flag(Flag which) const {
  switch (which) {
    case am: return auto_right_margin > 0;
    case bce: return back_color_erase > 0;
    case xenl: return eat_newline_glitch > 0;
    case xon: return xon_xoff > 0;
  }
  return false;
}

int Terminfo::number(Number which) const {
  switch (which) {
    case colors: return max_colors;
  }
  return -1;
}

const char* Terminfo::string(String which) const {
  const char* value = nullptr;
  switch (which) {
    case blink: value = enter_blink_mode; break;
    case bold: value = enter_bold_mode; break;
    case cr: value = carriage_return; break;
    case civis: value = cursor_invisible; break;
    case clear: value = clear_screen; break;
    case cnorm: value = cursor_normal; break;
    case csr: value = change_scroll_region; break;
    case cub: value = parm_left_cursor; break;
    case cub1: value = cursor_left; break;
    case cud: value = parm_down_cursor; break;
    case cuf: value = parm_right_cursor; break;
    case cuf1: value = cursor_right; break;
    case cup: value = cursor_address; break;
    case cuu: value = parm_up_cursor; break;
    case cuu1: value = cursor_up; break;
    case home: value = cursor_home; break;
    case ind: value = scroll_forward; break;
    case setab: value = set_a_background; break;
    case setaf: value = set_a_foreground; break;
    case sgr0: value = exit_attribute_mode; break;
    case smkx: value = keypad_xmit; break;
    case rmkx: value = keypad_local; break;
  }
  return present(value);
}

std::vector<Terminfo::KeyString> Terminfo::key_strings() const {
  // The entry's own table of strings, with the names of their places.
  const TERMTYPE& entry = *reinterpret_cast<const TERMTYPE*>(cur_term);
  std::vector<KeyString> keys;
  for (int index = 0; index < STRCOUNT && strnames[index] != nullptr; ++index) {
    if (strnames[index][0] != 'k') continue;
    const char* sent = present(entry.Strings[index]);
    if (sent != nullptr && *sent != '\0') keys.push_back(KeyString{strnames[index], sent});
  }
  return keys;
}

std::vector<std::string> Terminfo::names() const {
  // "st-256color|stterm-256color|simpleterm with 256 colors"
  const std::string_view all = reinterpret_cast<const TERMTYPE*>(cur_term)->term_names;
  std::vector<std::string> found;
  for (std::size_t at = 0, bar; (bar = all.find('|', at)) != std::string_view::npos; at = bar + 1)
    found.emplace_back(all.substr(at, bar - at));
  if (found.empty()) found.emplace_back(all);  // a name alone, without a description
  return found;
}

std::string Terminfo::sent(String which) const { return padded(string(which), pads_); }

std::string Terminfo::sent(String which, int first, int second) const {
  const char* text = string(which);
  return text == nullptr ? std::string() : padded(tiparm(text, first, second), pads_);
}

}  // namespace qrv
