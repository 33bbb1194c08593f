// The input side of the console: where typed lines come from.
#pragma once

#include "contract/text.h"
#include "device_interfaces/screen.h"

namespace qrv {

class LineInput {
 public:
  virtual ~LineInput() = default;
  // One line, echoed on `screen`; throws BreakKey on the break key and
  // DeviceFailure at the end of the input.
  virtual Text read_value(Screen& screen) = 0;
};

// The keyboard of a console, for the closing prompt.
class ClosingKeyWait {
 public:
  virtual ~ClosingKeyWait() = default;
  // Throws away what was typed ahead, then waits for one key (not echoed),
  // with `screen` drawn anew whenever the device asks for it.
  virtual void await_any_key(Screen& screen) = 0;
};

}  // namespace qrv
