// Typed lines from the terminal's keyboard, edited on the screen.
#pragma once

#include <deque>

#include "charset/cp437_codec.h"
#include "device_interfaces/line_input.h"
#include "device_interfaces/monotonic_clock.h"
#include "keyboard/key_decoder.h"
#include "signals/break_requests.h"
#include "tty/terminal.h"

namespace qrv {

class TerminalKeyboard final : public LineInput, public ClosingKeyWait {
 public:
  // `keys`: what the terminal's keys send, from its description.
  TerminalKeyboard(Terminal& terminal, const Cp437Codec& codec, KeyRules keys, BreakRequests& breaks,
                   MonotonicClock& clock)
      : terminal_(terminal), decoder_(codec, keys), breaks_(breaks), clock_(clock) {}

  // Throws BreakKey on Ctrl-C or a break request, with what was typed ahead
  // thrown away and the typed text left on the screen.
  Text read_value(Screen& screen) override;
  void await_any_key(Screen& screen) override;

 private:
  // The next key; the screen is drawn before any wait. While the screen
  // does not fit the terminal, only the break and suspend keys act: the
  // clerk cannot see what other keys would do, so they are thrown away,
  // with a beep once the screen shows again.
  Key next_key(Screen& screen);
  // Keys typed while the screen did not show act on nothing the clerk can
  // see: all but the break and suspend keys go.
  void keep_only_acting_keys();
  // Key bytes read until `deadline` or a signal and decoded into the queue;
  // how many bytes came.
  std::size_t take_keys(std::optional<KeyDecoder::time_point> deadline);
  // Key bytes read until `deadline` or a signal; 0 when none came.
  std::size_t read_keys(char* buffer, std::size_t size, std::optional<KeyDecoder::time_point> deadline);

  Terminal& terminal_;
  KeyDecoder decoder_;
  BreakRequests& breaks_;
  MonotonicClock& clock_;
  std::deque<Key> keys_;
  bool thrown_away_ = false;  // keys typed while the screen did not show
};

}  // namespace qrv
