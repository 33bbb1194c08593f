/*
 * Turns signals into a flag the run polls, or into an end of the process that runs the registered
 * cleanups first. Handlers for breaks and held endings also write a byte to a pipe, so a wait on
 * its read end wakes. Between hold and release, an ending request is only recorded; release
 * carries it out.
 */
#include "signals/run_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "signals/break_requests.h"
#include "signals/signal_handler.h"

namespace qrv {

namespace {

volatile std::sig_atomic_t break_requested = 0;
volatile std::sig_atomic_t holding_endings = 0;
volatile std::sig_atomic_t waiting_ending = 0;  // the signal's number
int wake_pipe[2] = {-1, -1};
void (*volatile cleanups[2])() = {nullptr, nullptr};

// The signals whose default action ends the process, but for SIGINT (the
// break key) and SIGXFSZ (ignored). Crashes end the run at once; the rest
// may wait while a report prints.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int request_signals[] = {SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                   SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,  SIGIO,   SIGSTKFLT};

void on_interrupt(int) {
  break_requested = 1;
  wake_from_signal();
}

// A signal is normally blocked inside its own handler, so it is unblocked here for the raise to
// act at once, with the default action.
void end_by(int signal_number) {
  run_signal_cleanups();
  std::signal(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(signal_number);
}

void on_crash(int signal_number) { end_by(signal_number); }

void on_request(int signal_number) {
  if (!holding_endings) {
    end_by(signal_number);
    return;
  }
  // The first request wins: SIGTERM, then SIGHUP, while held ends by SIGTERM.
  if (!waiting_ending) waiting_ending = signal_number;
  wake_from_signal();
}

}  // namespace

void install_run_signals() {
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  install_signal_handler(SIGINT, on_interrupt, 0);  // no restart: a blocked read of input returns to see the break
  std::signal(SIGXFSZ, SIG_IGN);
  for (const int signal_number : crash_signals) install_signal_handler(signal_number, on_crash, SA_RESTART);
  for (const int signal_number : request_signals) install_signal_handler(signal_number, on_request, SA_RESTART);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    install_signal_handler(signal_number, on_request, SA_RESTART);
}

// Cleanups can run inside a signal handler, so they may make only async-signal-safe calls.
void set_signal_cleanup(CleanupSlot slot, void (*cleanup)()) { cleanups[static_cast<int>(slot)] = cleanup; }

void run_signal_cleanups() {
  for (auto cleanup : cleanups)
    if (cleanup != nullptr) cleanup();
}

void hold_ending_signals() { holding_endings = 1; }

bool ending_signal_waits() { return waiting_ending != 0; }

void release_ending_signals() {
  // Cleared before the check: a signal arriving in between ends the process itself instead of
  // being recorded too late.
  holding_endings = 0;
  if (const int signal_number = waiting_ending) end_by(signal_number);
}

bool InterruptSignals::take() {
  if (!break_requested) return false;
  break_requested = 0;
  return true;
}

int signal_wake_fd() { return wake_pipe[0]; }

void wake_from_signal() {
  if (wake_pipe[1] < 0) return;
  const char byte = 1;
  // A full pipe fails the write instead of blocking, and is readable already.
  [[maybe_unused]] const auto ignored = write(wake_pipe[1], &byte, 1);
}

void drain_signal_wakes() {
  if (wake_pipe[0] < 0) return;
  char bytes[64];
  // Non-blocking, so 100 waiting bytes read as 64, 36, then -1.
  while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {}
}

}  // namespace qrv
