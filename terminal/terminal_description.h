// The description of the terminal named by TERM, read from its terminfo
// entry in a child process, within a bound.
#pragma once

#include "terminal/terminal_entry.h"

namespace qrv {

// The entry for `term` (TERM's value; null or empty when unset), read in a
// child process started at construction, so that the start goes on
// meanwhile. An unknown terminal, or one whose entry cannot be read in
// time, is one that can do none of it.
class TerminalDescriptionReading {
 public:
  explicit TerminalDescriptionReading(const char* term);
  ~TerminalDescriptionReading();
  TerminalDescriptionReading(const TerminalDescriptionReading&) = delete;
  TerminalDescriptionReading& operator=(const TerminalDescriptionReading&) = delete;

  // Waits for the description, once: at most a second, and no longer than
  // until a signal arrives (the break key among them); an entry not read
  // by then is no description.
  TerminalDescription take();

 private:
  const char* term_;
  int child_ = -1;
  int answer_ = -1;  // the pipe the child answers on
};

}  // namespace qrv
