// Typed lines from the terminal's keyboard, edited on the screen.
#pragma once

#include <deque>

#include "console/cp437.h"
#include "console/key_decoder.h"
#include "console/line_input.h"
#include "console/terminal.h"

namespace qrv {

class TerminalKeyboard final : public LineInput, public KeyWait {
 public:
  TerminalKeyboard(Terminal& terminal, const Cp437Codec& codec)
      : terminal_(terminal), decoder_(codec) {}

  // Throws BreakKey on Ctrl-C or SIGINT, with what was typed ahead thrown
  // away and the typed text left on the screen.
  Text read_value(Screen& screen) override;
  void await_any_key() override;

 private:
  // The next key; the screen is drawn before any wait.
  Key next_key(Screen& screen);

  Terminal& terminal_;
  KeyDecoder decoder_;
  std::deque<Key> keys_;
};

}  // namespace qrv
