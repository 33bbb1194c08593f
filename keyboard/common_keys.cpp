#include "keyboard/common_keys.h"

namespace qrv {

namespace {

constexpr char escape = '\x1b';

const KeyReading goes_on{.may_go_on = true, .whole = false, .key = std::nullopt};
const KeyReading no_key{};  // no key's sequence starts so

KeyReading whole(std::optional<Key> key) { return KeyReading{.may_go_on = false, .whole = true, .key = key}; }
KeyReading whole(KeyKind kind) { return whole(Key{kind}); }

std::optional<Key> control_key(unsigned char byte) {
  switch (byte) {
    case '\r':
    case '\n': return Key{KeyKind::enter};
    case 0x7F:
    case 0x08: return Key{KeyKind::backspace};
    case '\t': return Key{KeyKind::tab};
    case 0x03: return Key{KeyKind::break_key};
    case 0x1A: return Key{KeyKind::suspend};
    default: return std::nullopt;  // typed, but no key of the editor
  }
}

// The key of "ESC [ <number> ~"; modifiers after ";" do not change it.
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

// The key of "ESC [ <parameters> <final>".
std::optional<Key> csi_key(std::string_view parameters, char final, bool csi_p_is_pause) {
  if (parameters.starts_with('<') && (final == 'M' || final == 'm')) return std::nullopt;  // a mouse report
  switch (final) {
    case '~': return Key{tilde_key(parameters)};
    case 'C': return Key{KeyKind::right};
    case 'D': return Key{KeyKind::left};
    case 'H': return Key{KeyKind::home};
    case 'F': return Key{KeyKind::end};
    case 'P': return Key{parameters.empty() && csi_p_is_pause ? KeyKind::pause : KeyKind::inert};
    default: return Key{KeyKind::inert};  // Up, Down, function keys, Shift-Tab, ...
  }
}

// After "ESC [": parameters and intermediates up to the final byte.
KeyReading read_csi(std::string_view rest, bool csi_p_is_pause) {
  if (rest.empty()) return goes_on;
  if (rest.front() == '[') return rest.size() == 1 ? goes_on : whole(KeyKind::inert);  // the console's F1-F5
  // An X10 mouse report, which the program never asks for: three bytes follow.
  if (rest.front() == 'M') return rest.size() < 4 ? goes_on : whole(std::nullopt);
  for (std::size_t at = 0; at < rest.size(); ++at) {
    const auto byte = static_cast<unsigned char>(rest[at]);
    if (byte >= 0x40 && byte <= 0x7E) {
      // A small letter alone ends no key's sequence: it was typed.
      if (at == 0 && byte >= 'a' && byte <= 'z') return no_key;
      return whole(csi_key(rest.substr(0, at), rest[at], csi_p_is_pause));
    }
    if (byte < 0x20 || byte > 0x3F) return no_key;
  }
  return rest.size() < 32 ? goes_on : no_key;
}

// After "ESC O": cursor keys, Home and End, F1-F4 and the keypad in
// application mode.
KeyReading read_ss3(std::string_view rest) {
  if (rest.empty()) return goes_on;
  const char final = rest.front();
  if (final >= 'j' && final <= 'y') return whole(Key{KeyKind::character, "*+,-./0123456789"[final - 'j']});
  switch (final) {
    case 'C': return whole(KeyKind::right);
    case 'D': return whole(KeyKind::left);
    case 'H': return whole(KeyKind::home);
    case 'F': return whole(KeyKind::end);
    case 'M': return whole(KeyKind::enter);
    case 'X': return whole(Key{KeyKind::character, '='});
    case 'A':
    case 'B':
    case 'E':
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return whole(KeyKind::inert);
    default: return no_key;  // Esc and O were typed, then this key
  }
}

}  // namespace

KeyReading read_common_key(std::string_view sequence, bool csi_p_is_pause) {
  if (sequence.front() != escape) return sequence.size() == 1 ? whole(control_key(sequence.front())) : no_key;
  if (sequence.size() == 1) return goes_on;
  switch (sequence[1]) {
    case '[': return read_csi(sequence.substr(2), csi_p_is_pause);
    case 'O': return read_ss3(sequence.substr(2));
    // xterm's Home and End in its VT52 mode, which VT52 entries do not list
    case 'H': return sequence.size() == 2 ? whole(KeyKind::home) : no_key;
    case 'F': return sequence.size() == 2 ? whole(KeyKind::end) : no_key;
    default: return no_key;
  }
}

}  // namespace qrv
