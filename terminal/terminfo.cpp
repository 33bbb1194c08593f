#include "terminal/terminfo.h"

// term.h's capability names are macros: it stays in this file.
#include <term.h>

#include <cstring>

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

std::string padded(const char* text) {
  std::string bytes;
  if (text == nullptr) return bytes;
  tputs_output = &bytes;
  tputs(text, 1, keep_byte);
  tputs_output = nullptr;
  return bytes;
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
  return entry_read_;
}

bool Terminfo::flag(Flag which) const {
  switch (which) {
    case am: return auto_right_margin > 0;
    case bce: return back_color_erase > 0;
    case xenl: return eat_newline_glitch > 0;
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
  }
  return present(value);
}

bool Terminfo::some_key_sends(const char* bytes) const {
  // The entry's own table of strings, with the names of their places.
  const TERMTYPE& entry = *reinterpret_cast<const TERMTYPE*>(cur_term);
  for (int index = 0; index < STRCOUNT && strnames[index] != nullptr; ++index) {
    if (strnames[index][0] != 'k') continue;
    const char* sent = present(entry.Strings[index]);
    if (sent != nullptr && std::strcmp(sent, bytes) == 0) return true;
  }
  return false;
}

std::string Terminfo::sent(String which) const { return padded(string(which)); }

std::string Terminfo::sent(String which, int first, int second) const {
  const char* text = string(which);
  return text == nullptr ? std::string() : padded(tiparm(text, first, second));
}

}  // namespace qrv
