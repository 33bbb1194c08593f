// Typed lines from the terminal's keyboard, edited on the screen.
#pragma once

#include <deque>

#include "services/cp437_codec.h"
#include "services/line_input.h"
#include "services/monotonic_clock.h"
#include "signals/break_requests.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal.h"

namespace qrv {

class TerminalKeyboard final : public LineInput, public KeyWait {
 public:
  TerminalKeyboard(Terminal& terminal, const Cp437Codec& codec, BreakRequests& breaks,
                   MonotonicClock& clock)
      : terminal_(terminal), decoder_(codec), breaks_(breaks), clock_(clock) {}

  // Throws BreakKey on Ctrl-C or a break request, with what was typed ahead
  // thrown away and the typed text left on the screen.
  Text read_value(Screen& screen) override;
  void await_any_key(Screen& screen) override;

 private:
  // The next key; the screen is drawn before any wait. While the screen
  // does not fit the terminal, keys wait, in order, untouched.
  Key next_key(Screen& screen);
  // Until the whole screen shows, drawn; false when it does not yet.
  bool screen_shows(Screen& screen);
  // Key bytes read until `deadline` or a signal; 0 when none came.
  std::size_t read_keys(char* buffer, std::size_t size, std::optional<KeyDecoder::time_point> deadline);

  Terminal& terminal_;
  KeyDecoder decoder_;
  BreakRequests& breaks_;
  MonotonicClock& clock_;
  std::deque<Key> keys_;
};

}  // namespace qrv
