// What signals tell the run: the break key sent from outside (SIGINT), and
// a wake-up for whoever waits for a key.
#pragma once

namespace qrv {

// SIGINT sets the break request; installed for every run.
void install_break_signal();
// True once after a SIGINT.
bool take_break_request();

// The read end of a pipe that becomes readable when a signal arrived.
int signal_wake_fd();
// From a signal handler: wakes the waiting run.
void wake_from_signal();
// Empties the wake pipe.
void drain_signal_wakes();

}  // namespace qrv
