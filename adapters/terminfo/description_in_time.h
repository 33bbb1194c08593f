// The terminal's description (terminfo/terminal_description.h) for TERM, read
// from its terminfo entry within a bound.
#pragma once

#include "terminfo/terminal_description.h"

namespace qrv {

// The entry for `term` (TERM's value; null or empty when unset), read here
// and now: reading it takes a fraction of a millisecond, and a wait inside
// it (an entry that is a FIFO) is cut short by a signal, the break key's
// among them, or after a second. An entry not read is no description.
TerminalDescription read_description_in_time(const char* term);

}  // namespace qrv
