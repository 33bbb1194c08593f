// Where the run tells the machine's administrator what the clerk was told of
// a failure, and where a report that did not print, or may not have, was
// saved: on a dock terminal nobody else reads the screen, and a saved report
// waits for someone to print it.
#pragma once

#include <string_view>

namespace qrv {

class SystemLog {
 public:
  virtual ~SystemLog() = default;
  // One line of text (no line ends).
  virtual void note_failure(std::string_view line) = 0;
};

}  // namespace qrv
