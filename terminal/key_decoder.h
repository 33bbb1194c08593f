// Keys from the bytes terminals send: xterm (normal and application cursor
// mode), the Linux console, rxvt, tmux and screen; a BREAK on the line as
// the terminal marks it. Incremental, so a
// sequence may arrive split across reads; a lone Esc is known only after a
// pause, decided by the caller's clock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "charset/cp437_codec.h"
#include "charset/outside_character.h"
#include "devices/monotonic_clock.h"
#include "terminal/keys.h"

namespace qrv {

// What the terminal's keys send that differs from terminal to terminal, as
// its entry tells.
struct KeyRules {
  // ESC [ P (the Linux console's Ctrl-Break and Pause) is the break key: no
  // other key of the terminal sends it.
  bool csi_p_is_break = false;
};

class KeyDecoder {
 public:
  using time_point = MonotonicClock::time_point;
  static constexpr std::chrono::milliseconds escape_wait{50};

  KeyDecoder(const Cp437Codec& codec, KeyRules rules) : codec_(codec), rules_(rules) {}

  // Keys completed by `bytes`, which arrived at `now`.
  std::vector<Key> feed(std::string_view bytes, time_point now);
  // When a lone Esc would be decided, if one is pending.
  std::optional<time_point> deadline() const;
  // Keys decided by the time `now`: a lone Esc once its pause has passed.
  std::vector<Key> expire(time_point now);

 private:
  enum class State { ground, escape, csi, ss3, linux_function, utf8 };
  // The terminal's marks (PARMRK): FF FF is an FF byte, FF 00 00 a BREAK on
  // the line, FF 00 X a byte the line garbled.
  enum class Mark { none, started, nul };
  void take(char byte, std::vector<Key>& keys);
  void take_byte(char byte, std::vector<Key>& keys);
  // One byte in each state of the escape grammar: true when the byte is
  // then read afresh, as outside any sequence.
  bool after_escape(char byte, std::vector<Key>& keys);
  bool in_csi(char byte, std::vector<Key>& keys);
  bool after_ss3(char byte, std::vector<Key>& keys);
  bool in_utf8(char byte, std::vector<Key>& keys);
  void take_in_ground(char byte, std::vector<Key>& keys);
  void finish_csi(char final, std::vector<Key>& keys);

  const Cp437Codec& codec_;
  KeyRules rules_;
  State state_ = State::ground;
  Mark mark_ = Mark::none;
  std::string pending_;  // a control sequence's parameters
  OutsideCharacter character_{codec_};
  time_point escape_time_{};
  bool after_cr_ = false;
};

}  // namespace qrv
