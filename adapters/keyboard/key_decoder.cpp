#include "keyboard/key_decoder.h"

#include <string_view>
#include <utility>

namespace qrv {

namespace {

bool is_control(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value < 0x20 || value == 0x7F;
}

// The bytes as `table` has them, else as `beneath` reads them: a string
// of the table goes first, and where a longer one starts with the bytes
// they may go on.
KeyReading listed_before(const KeyTable& table, std::string_view bytes, const KeyReading& beneath) {
  const KeyTable::Match listed = table.match(bytes);
  if (listed.whole != nullptr && !listed.longer)
    return KeyReading{.may_go_on = false, .whole = true, .key = *listed.whole};
  if (!listed.longer) return beneath;
  return KeyReading{.may_go_on = true,
                    .whole = listed.whole != nullptr || beneath.whole,
                    .key = listed.whole != nullptr ? *listed.whole : beneath.key};
}

}  // namespace

std::vector<Key> KeyDecoder::feed(std::string_view bytes, time_point now) {
  std::vector<Key> keys;
  last_byte_time_ = now;
  for (const char byte : bytes) take(byte, keys);
  return keys;
}

std::optional<KeyDecoder::time_point> KeyDecoder::deadline() const {
  if (sequence_.empty()) return std::nullopt;
  return last_byte_time_ + rules_.sequence_gap;
}

std::vector<Key> KeyDecoder::expire(time_point now) {
  std::vector<Key> keys;
  while (!sequence_.empty() && now >= last_byte_time_ + rules_.sequence_gap) decide(true, keys);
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

// A byte in a sequence begun goes on with it; outside one, a control byte
// starts one, any other byte is a character's or starts it.
void KeyDecoder::take_byte(char byte, std::vector<Key>& keys) {
  if (!sequence_.empty()) {
    sequence_ += byte;
    decide(false, keys);
    return;
  }
  if (!character_.empty()) {
    if (OutsideCharacter::continued_by(byte)) {
      take_character_byte(byte, keys);
      return;
    }
    character_.take();  // cut short
    keys.push_back(Key{std::exchange(alt_held_, false) ? KeyKind::inert : KeyKind::refused});
  }
  // CR LF is one Enter, as a terminal sends it in newline mode.
  const bool line_feed_after_cr = after_cr_ && byte == '\n';
  after_cr_ = byte == '\r';
  if (line_feed_after_cr) return;
  if (!is_control(byte)) {
    take_character_byte(byte, keys);
    return;
  }
  sequence_ = byte;
  decide(false, keys);
}

void KeyDecoder::take_character_byte(char byte, std::vector<Key>& keys) {
  if (!character_.add(byte)) return;
  const auto pc = codec_.to_pc(character_.take());
  if (std::exchange(alt_held_, false)) keys.push_back(Key{KeyKind::inert});  // Alt with a character
  else keys.push_back(pc ? Key{KeyKind::character, *pc} : Key{KeyKind::refused});
}

KeyReading KeyDecoder::read(std::string_view sequence) const {
  // Esc before another control byte or sequence: Alt held with that key,
  // which is the key.
  const bool alt_with_a_key = sequence.size() >= 2 && sequence[0] == '\x1b' && is_control(sequence[1]);
  const KeyReading beside_entry = alt_with_a_key
                                      ? read(sequence.substr(1))
                                      : listed_before(rules_.forms_beside_entry, sequence, read_common_key(sequence));
  return listed_before(rules_.entry_keys, sequence, beside_entry);
}

void KeyDecoder::decide(bool at_pause, std::vector<Key>& keys) {
  if (!at_pause && read(sequence_).may_go_on) return;
  // The longest start of the sequence that is a key; else a terminal's
  // string cut short, Alt with a character, or a lone Esc.
  std::size_t length = sequence_.size();
  KeyReading reading;
  for (; length > 0; --length) {
    reading = read(std::string_view(sequence_).substr(0, length));
    if (reading.whole) break;
  }
  if (length == 0) {
    // A terminal's string cut short by a pause: dropped, as it would be whole.
    if (at_pause && sequence_.size() > 2 && starts_terminal_string(sequence_)) {
      sequence_.clear();
      return;
    }
    // Esc with a character right behind it is Alt with that character, a
    // key the program does not know; the character is read as that key.
    length = 1;
    alt_held_ = sequence_.size() >= 2 && !is_control(sequence_[1]);
    if (!alt_held_) reading.key = Key{KeyKind::escape};
  }
  if (reading.key) keys.push_back(*reading.key);
  const std::string rest = sequence_.substr(length);
  sequence_.clear();
  // What followed was typed after it.
  for (const char byte : rest) take_byte(byte, keys);
}

}  // namespace qrv
