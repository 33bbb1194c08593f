// A run on this machine's real terminal, printer, clock and speaker.
#pragma once

namespace qrv {

// Plays `workflow` to its end; the result is the exit status.
int run_on_this_machine(void (*workflow)());

}  // namespace qrv
