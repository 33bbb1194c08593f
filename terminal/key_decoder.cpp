#include "terminal/key_decoder.h"

#include <string_view>

namespace qrv {

namespace {

constexpr char escape = '\x1b';

bool is_csi_final(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

// What follows "ESC O" from a key: cursor keys, Home and End, F1-F4 and the
// keypad's keys in application mode.
bool is_ss3_final(char byte) {
  return std::string_view("ABCDEFHMPQRSX").find(byte) != std::string_view::npos || (byte >= 'j' && byte <= 'y');
}

std::optional<KeyKind> control_key(unsigned char byte) {
  switch (byte) {
    case '\r':
    case '\n': return KeyKind::enter;
    case 0x7F:
    case 0x08: return KeyKind::backspace;
    case '\t': return KeyKind::tab;
    case 0x03: return KeyKind::break_key;
    case 0x1A: return KeyKind::suspend;
    default: return std::nullopt;
  }
}

// The key of "ESC [ <number> ~"; modifiers after ";" do not change it.
std::optional<KeyKind> tilde_key(int number) {
  switch (number) {
    case 1:
    case 7: return KeyKind::home;
    case 2: return KeyKind::insert;
    case 3: return KeyKind::del;
    case 4:
    case 8: return KeyKind::end;
    default: return std::nullopt;
  }
}

// The key of "ESC [ ... <final>" or "ESC O <final>".
std::optional<KeyKind> final_key(char final) {
  switch (final) {
    case 'C': return KeyKind::right;
    case 'D': return KeyKind::left;
    case 'H': return KeyKind::home;
    case 'F': return KeyKind::end;
    default: return std::nullopt;  // up, down, function keys, ...
  }
}

}  // namespace

std::vector<Key> KeyDecoder::feed(std::string_view bytes, time_point now) {
  std::vector<Key> keys = expire(now);
  for (const char byte : bytes) {
    if (byte == escape && (state_ == State::ground || state_ == State::escape)) escape_time_ = now;
    take(byte, keys);
  }
  return keys;
}

std::optional<KeyDecoder::time_point> KeyDecoder::deadline() const {
  if (state_ != State::escape) return std::nullopt;
  return escape_time_ + escape_wait;
}

std::vector<Key> KeyDecoder::expire(time_point now) {
  std::vector<Key> keys;
  if (state_ == State::escape && now >= escape_time_ + escape_wait) {
    keys.push_back(Key{KeyKind::escape});
    state_ = State::ground;
  }
  return keys;
}

void KeyDecoder::take(char byte, std::vector<Key>& keys) {
  constexpr char mark = '\xff';
  switch (mark_) {
    case Mark::none:
      if (byte == mark) mark_ = Mark::started;
      else take_byte(byte, keys);
      return;
    case Mark::started:
      mark_ = byte == '\0' ? Mark::nul : Mark::none;
      if (byte != '\0') take_byte(byte, keys);  // FF FF: the byte FF; anything else as it came
      return;
    case Mark::nul:
      mark_ = Mark::none;
      if (byte == '\0') keys.push_back(Key{KeyKind::break_key});  // a byte the line garbled is no key
      return;
  }
}

void KeyDecoder::take_byte(char byte, std::vector<Key>& keys) {
  bool read_afresh = true;
  switch (state_) {
    case State::ground: break;
    case State::escape: read_afresh = after_escape(byte, keys); break;
    case State::csi: read_afresh = in_csi(byte, keys); break;
    case State::ss3: read_afresh = after_ss3(byte, keys); break;
    case State::linux_function:  // "ESC [ [ A" .. "ESC [ [ E": F1-F5
      state_ = State::ground;
      read_afresh = false;
      break;
    case State::utf8: read_afresh = in_utf8(byte, keys); break;
  }
  if (read_afresh) take_in_ground(byte, keys);
}

// ESC [ starts a control sequence, ESC O a cursor or function key; after
// any other byte the Esc was a key of its own.
bool KeyDecoder::after_escape(char byte, std::vector<Key>& keys) {
  if (byte == '[') {
    state_ = State::csi;
    pending_.clear();
    return false;
  }
  if (byte == 'O') {
    state_ = State::ss3;
    return false;
  }
  keys.push_back(Key{KeyKind::escape});
  if (byte == escape) return false;  // the first was alone
  // A key that starts no sequence (a fast typist's Esc and the next key, or
  // Alt with a key): Esc, then that key.
  state_ = State::ground;
  return true;
}

// Parameters and intermediates up to the final byte; a byte no sequence
// holds breaks it off.
bool KeyDecoder::in_csi(char byte, std::vector<Key>& keys) {
  const auto value = static_cast<unsigned char>(byte);
  if (pending_.empty() && byte == '[') state_ = State::linux_function;
  else if (is_csi_final(value)) {
    state_ = State::ground;
    finish_csi(byte, keys);
  } else if (value < 0x20 || value > 0x7E) state_ = State::ground;  // broken: drop it
  else if (pending_.size() < 32) pending_ += byte;
  return false;
}

bool KeyDecoder::after_ss3(char byte, std::vector<Key>& keys) {
  state_ = State::ground;
  if (is_ss3_final(byte)) {
    if (auto kind = final_key(byte)) keys.push_back(Key{*kind});
    return false;
  }
  // No key sends this: Esc and O were typed, then this key.
  keys.push_back(Key{KeyKind::escape});
  keys.push_back(Key{KeyKind::character, 'O'});
  return true;
}

// The continuation bytes of one UTF-8 character; any other byte cuts it
// short and starts anew.
bool KeyDecoder::in_utf8(char byte, std::vector<Key>& keys) {
  if (!OutsideCharacter::continued_by(byte)) {
    character_.take();
    keys.push_back(Key{KeyKind::refused});
    state_ = State::ground;
    return true;
  }
  if (!character_.add(byte)) return false;
  const auto pc = codec_.to_pc(character_.take());
  keys.push_back(pc ? Key{KeyKind::character, *pc} : Key{KeyKind::refused});
  state_ = State::ground;
  return false;
}

// A byte outside any sequence: Esc starts one, a control byte is its key, a
// character's first byte is the character or starts it.
void KeyDecoder::take_in_ground(char byte, std::vector<Key>& keys) {
  const auto value = static_cast<unsigned char>(byte);
  const bool line_feed_after_cr = after_cr_ && byte == '\n';
  after_cr_ = byte == '\r';
  if (line_feed_after_cr) return;
  if (byte == escape) {
    state_ = State::escape;
    return;
  }
  if (value < 0x20 || value == 0x7F) {
    if (auto kind = control_key(value)) keys.push_back(Key{*kind});
    return;
  }
  if (!character_.add(byte)) {
    state_ = State::utf8;
    return;
  }
  const auto pc = codec_.to_pc(character_.take());
  keys.push_back(pc ? Key{KeyKind::character, *pc} : Key{KeyKind::refused});
}

void KeyDecoder::finish_csi(char final, std::vector<Key>& keys) {
  if (final == '~') {
    int number = 0;
    for (const char c : pending_) {
      if (c < '0' || c > '9' || number > 9999) break;  // no key has a longer number
      number = number * 10 + (c - '0');
    }
    if (auto kind = tilde_key(number)) keys.push_back(Key{*kind});
    return;
  }
  if (final == 'P' && pending_.empty() && rules_.csi_p_is_break) {
    keys.push_back(Key{KeyKind::break_key});
    return;
  }
  if (auto kind = final_key(final)) keys.push_back(Key{*kind});
}

}  // namespace qrv
