// The run's thread asks the scheduler for short time slices.
#pragma once

namespace qrv {

// The keyboard sleeps until the next key or until a key's pause has
// passed, and the pause decides whether Esc and the key after it are one
// key or two. On a busy machine Linux (6.12 and later) lets busy processes
// run out their slices before a waking one, holding it past the pause by
// several milliseconds; slices of 0.5 ms make it wake in time. Elsewhere,
// or with a scheduling policy or niceness of the user's, nothing changes.
// The slices are the asking thread's own: a process it starts (a CUPS
// job's, which loads libcups before the report can go out) gets the usual
// ones, in which short slices would only cut its work into more pieces.
void ask_for_short_time_slices();

}  // namespace qrv
