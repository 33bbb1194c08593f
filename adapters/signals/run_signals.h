// The run's signals: the break key sent from outside (SIGINT), the signals
// that end a process, and a wake-up for whoever waits for a key. The
// terminal's own (SIGTSTP, SIGCONT, SIGWINCH) are in terminal_signals.h.
#pragma once

namespace qrv {

// For every run: SIGINT sets the break request; SIGXFSZ is ignored, so that
// a write past the file size limit fails instead of killing the run; every
// signal whose default action ends the process first runs the cleanups
// below, then ends it as it would have.
void install_run_signals();

// What must not outlive the run, undone from a signal handler: only
// async-signal-safe calls. One of each kind; nullptr removes it.
enum class CleanupSlot { speaker, terminal };
void set_signal_cleanup(CleanupSlot slot, void (*cleanup)());
// Runs the cleanups now (also from a handler that stops the run).
void run_signal_cleanups();

// While held, a signal that asks the run to end (any but a crash) waits,
// and wakes the waiting run; on release, one that waited ends the process
// now, with the cleanups run first.
void hold_ending_signals();
bool ending_signal_waits();
void release_ending_signals();

// The read end of a pipe that becomes readable when a signal arrived.
int signal_wake_fd();
// From a signal handler: wakes the waiting run.
void wake_from_signal();
// Empties the wake pipe.
void drain_signal_wakes();

}  // namespace qrv
