#include "keyboard/common_keys.h"

namespace qrv {

namespace {

constexpr char escape = '\x1b';

const KeyReading goes_on{.may_go_on = true, .whole = false, .key = std::nullopt};
const KeyReading no_key{};  // no key's sequence starts so

KeyReading whole(std::optional<Key> key) { return KeyReading{.may_go_on = false, .whole = true, .key = key}; }
KeyReading whole(KeyKind kind) { return whole(Key{kind}); }

// A control byte alone: every one that is no editing key still is a key,
// one that edits nothing.
Key control_key(unsigned char byte) {
  switch (byte) {
    case '\r':
    case '\n': return Key{KeyKind::enter};
    case 0x7F:
    case 0x08: return Key{KeyKind::backspace};
    case '\t': return Key{KeyKind::tab};
    case 0x03: return Key{KeyKind::break_key};
    case 0x1A: return Key{KeyKind::suspend};
    default: return Key{KeyKind::inert};
  }
}

// The key of "ESC [ <number> ~" (and rxvt's "$", "^" and "@" for Shift,
// Ctrl and both); modifiers after ";" do not change it.
KeyKind tilde_key(std::string_view parameters) {
  int number = 0;
  for (const char c : parameters) {
    if (c < '0' || c > '9' || number > 9999) break;  // no key has a longer number
    number = number * 10 + (c - '0');
  }
  switch (number) {
    case 1:
    case 7: return KeyKind::home;
    case 2: return KeyKind::insert;
    case 3: return KeyKind::del;
    case 4:
    case 8: return KeyKind::end;
    default: return KeyKind::inert;  // function keys, page keys, a pasted text's marks
  }
}

bool all_digits(std::string_view text) {
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The key of "ESC [ <parameters> <final>".
std::optional<Key> csi_key(std::string_view parameters, char final) {
  if (parameters.starts_with('<') && (final == 'M' || final == 'm')) return std::nullopt;  // a mouse report
  switch (final) {
    case '~':
    case '^':
    case '@': return Key{tilde_key(parameters)};
    case 'C': return Key{KeyKind::right};
    case 'D': return Key{KeyKind::left};
    case 'H': return Key{KeyKind::home};
    case 'F': return Key{KeyKind::end};
    default: return Key{KeyKind::inert};  // Up, Down, function keys, Shift-Tab, ...
  }
}

// After "ESC [": parameters and intermediates up to the final byte.
KeyReading read_csi(std::string_view rest) {
  if (rest.empty()) return goes_on;
  if (rest.front() == '[') return rest.size() == 1 ? goes_on : whole(KeyKind::inert);  // the console's F1-F5
  // An X10 mouse report, which the program never asks for: three bytes follow.
  if (rest.front() == 'M') return rest.size() < 4 ? goes_on : whole(std::nullopt);
  for (std::size_t at = 0; at < rest.size(); ++at) {
    const auto byte = static_cast<unsigned char>(rest[at]);
    if (byte >= 0x40 && byte <= 0x7E) {
      // A small letter alone ends no key's sequence.
      if (at == 0 && byte >= 'a' && byte <= 'z') return no_key;
      return whole(csi_key(rest.substr(0, at), rest[at]));
    }
    // rxvt's Shift with Home, End, Ins, Del and the page keys: "ESC [ 7 $".
    if (byte == '$' && at > 0 && all_digits(rest.substr(0, at))) return whole(tilde_key(rest.substr(0, at)));
    if (byte < 0x20 || byte > 0x3F) return no_key;
  }
  return rest.size() < 32 ? goes_on : no_key;
}

// A keypad key in application mode by the letter after ESC O (or ESC ? on
// a VT52): its label.
std::optional<Key> keypad_key(char final) {
  if (final == 'M') return Key{KeyKind::enter};
  if (final == 'X') return Key{KeyKind::character, '='};
  if (final < 'j' || final > 'y') return std::nullopt;
  return Key{KeyKind::character, "*+,-./0123456789"[final - 'j']};
}

// After "ESC O": cursor keys, Home and End, F1-F4 and the keypad in
// application mode.
KeyReading read_ss3(std::string_view rest) {
  if (rest.empty()) return goes_on;
  const char final = rest.front();
  if (const auto key = keypad_key(final)) return whole(key);
  switch (final) {
    case 'C': return whole(KeyKind::right);
    case 'D': return whole(KeyKind::left);
    case 'H': return whole(KeyKind::home);
    case 'F': return whole(KeyKind::end);
    case 'A':
    case 'B':
    case 'E':
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return whole(KeyKind::inert);
    default: return no_key;
  }
}

// After "ESC ?": a VT52's keypad in its alternate (application) mode.
KeyReading read_vt52_keypad(std::string_view rest) {
  if (rest.empty()) return goes_on;
  const auto key = keypad_key(rest.front());
  return key ? whole(key) : no_key;
}

// After the string's introducer: its text up to ST (ESC \), or for OSC
// also BEL, which xterm accepts in its place.
KeyReading read_terminal_string(std::string_view rest, bool bell_ends_it) {
  std::size_t end = 0;
  for (std::size_t at = 0; at < rest.size() && end == 0; ++at) {
    if (rest[at] == '\a' && bell_ends_it) end = at + 1;
    if (rest[at] == escape && at + 1 < rest.size() && rest[at + 1] == '\\') end = at + 2;
  }
  if (end == 0) return goes_on;
  return end == rest.size() ? whole(std::nullopt) : no_key;
}

}  // namespace

KeyReading read_common_key(std::string_view sequence) {
  if (sequence.front() != escape)
    return sequence.size() == 1 ? whole(control_key(static_cast<unsigned char>(sequence.front()))) : no_key;
  if (sequence.size() == 1) return goes_on;
  switch (sequence[1]) {
    case '[': return read_csi(sequence.substr(2));
    case 'O': return read_ss3(sequence.substr(2));
    case '?': return read_vt52_keypad(sequence.substr(2));
    case 'P':
    case 'X':
    case '^':
    case '_': return read_terminal_string(sequence.substr(2), false);
    case ']': return read_terminal_string(sequence.substr(2), true);
    default: return no_key;
  }
}

bool starts_terminal_string(std::string_view sequence) {
  return sequence.size() >= 2 && sequence[0] == escape &&
         std::string_view("P]X^_").find(sequence[1]) != std::string_view::npos;
}

bool is_keypad_form(std::string_view sequence) {
  return sequence.size() == 3 && sequence[0] == escape && (sequence[1] == 'O' || sequence[1] == '?') &&
         keypad_key(sequence[2]).has_value();
}

}  // namespace qrv
