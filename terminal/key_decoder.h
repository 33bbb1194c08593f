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
#include "devices/monotonic_clock.h"
#include "terminal/keys.h"

namespace qrv {

class KeyDecoder {
 public:
  using time_point = MonotonicClock::time_point;
  static constexpr std::chrono::milliseconds escape_wait{50};

  // With `csi_p_is_break`, ESC [ P (the Linux console's Ctrl-Break and
  // Pause) is the break key.
  KeyDecoder(const Cp437Codec& codec, bool csi_p_is_break) : codec_(codec), csi_p_is_break_(csi_p_is_break) {}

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
  void finish_csi(char final, std::vector<Key>& keys);

  const Cp437Codec& codec_;
  bool csi_p_is_break_;
  State state_ = State::ground;
  Mark mark_ = Mark::none;
  std::string pending_;
  std::size_t utf8_length_ = 0;
  time_point escape_time_{};
  bool after_cr_ = false;
};

}  // namespace qrv
