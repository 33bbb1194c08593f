// The run's signals: the break key sent from outside (SIGINT), the signals
// that end a process, and a wake-up for whoever waits for a key.
#pragma once

namespace qrv {

// For every run: SIGINT sets the break request; the signals that end a
// process (SIGTERM, SIGHUP, SIGQUIT, a crash) first run the cleanups below,
// then end it as they would have.
void install_run_signals();

// What must not outlive the run, undone from a signal handler: only
// async-signal-safe calls. One of each kind; nullptr removes it.
enum class CleanupSlot { speaker, terminal };
void set_signal_cleanup(CleanupSlot slot, void (*cleanup)());
// Runs the cleanups now (also from a handler that stops the run).
void run_signal_cleanups();

// The read end of a pipe that becomes readable when a signal arrived.
int signal_wake_fd();
// From a signal handler: wakes the waiting run.
void wake_from_signal();
// Empties the wake pipe.
void drain_signal_wakes();

}  // namespace qrv
