// Keys from the bytes terminals send: the strings the terminal's entry
// lists first, then the forms its keys send beside them, then the forms
// terminals send outside their entries, each where no string before it is
// in its way (ECMA-48's control sequences of xterm, rxvt, the Linux
// console, tmux and screen, in normal and application mode); a BREAK on
// the line as the terminal marks it.
// Incremental, so a sequence may arrive split across reads. A sequence's
// bytes come close together: after a pause the bytes so far are keys of
// their own (a lone Esc, or Esc and a key typed after it), decided by the
// caller's clock. Esc with a key close behind it is Alt held with that key
// (as terminals send Alt): with a character it is a key the program does
// not know, with any other key that key.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "charset/cp437_codec.h"
#include "charset/outside_character.h"
#include "device_interfaces/monotonic_clock.h"
#include "keyboard/common_keys.h"
#include "keyboard/key_table.h"
#include "keyboard/keys.h"

namespace qrv {

// What the terminal's keys send that differs from terminal to terminal, as
// its entry and its line tell.
struct KeyRules {
  // The entry's keys.
  KeyTable entry_keys;
  // What its keys send beside them, as the terminal's quirks say: the
  // Linux console's Pause (ESC [ P), the keypad's cursor keys of rxvt and
  // st, the forms some terminals send under another's entry.
  KeyTable forms_beside_entry;
  // The longest pause between two bytes of one key's sequence.
  std::chrono::milliseconds sequence_gap{50};
};

class KeyDecoder {
 public:
  using time_point = MonotonicClock::time_point;

  KeyDecoder(const Cp437Codec& codec, KeyRules rules) : codec_(codec), rules_(std::move(rules)) {}

  // Keys completed by `bytes`, which arrived at `now`.
  std::vector<Key> feed(std::string_view bytes, time_point now);
  // When the bytes of a sequence begun would be decided, if one is.
  std::optional<time_point> deadline() const;
  // Keys decided by the time `now`: the bytes of a sequence begun, once
  // the pause after them has passed.
  std::vector<Key> expire(time_point now);

 private:
  // The terminal's marks (PARMRK): FF FF is an FF byte, FF 00 00 a BREAK on
  // the line, FF 00 X a byte the line garbled.
  enum class Mark { none, started, nul };
  void take(char byte, std::vector<Key>& keys);
  void take_byte(char byte, std::vector<Key>& keys);
  void take_character_byte(char byte, std::vector<Key>& keys);
  // What `sequence` is: the entry's strings first, then the forms beside
  // them, then what terminals send whatever their entries say.
  KeyReading read(std::string_view sequence) const;
  // The sequence begun decided, where it can be or `at_pause` says it must
  // be: a key, or its first bytes a key and the rest read afresh.
  void decide(bool at_pause, std::vector<Key>& keys);

  const Cp437Codec& codec_;
  KeyRules rules_;
  Mark mark_ = Mark::none;
  std::string sequence_;  // a sequence begun: an Esc or another control byte, and what followed
  OutsideCharacter character_{codec_};
  bool alt_held_ = false;  // the character begun came right after an Esc
  time_point last_byte_time_{};
  bool after_cr_ = false;
};

}  // namespace qrv
