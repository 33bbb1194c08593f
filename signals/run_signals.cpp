/*
 * Turns SIGINT into a flag and a byte in a pipe, so that a waiting run wakes and take() reports
 * the break outside the handler. Ending signals run the registered cleanups, then take their
 * default action. Until install_run_signals has made the pipe, signal_wake_fd gives -1 and wakes
 * do nothing.
 */
#include "signals/run_signals.h"

#include "signals/break_requests.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace qrv {

namespace {

volatile std::sig_atomic_t break_requested = 0;
int wake_pipe[2] = {-1, -1};
void (*volatile cleanups[2])() = {nullptr, nullptr};

constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS,
                                  SIGFPE,  SIGILL, SIGABRT, SIGTRAP, SIGSYS};

void on_interrupt(int) {
  break_requested = 1;
  wake_from_signal();
}

void on_ending_signal(int signal_number) {
  run_signal_cleanups();
  // The signal is blocked while its handler runs, so the raised one acts on return, by then with
  // the default action.
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

}  // namespace

void install_run_signals() {
  // Non-blocking, so that a full pipe cannot stall the handler and draining stops once it is
  // empty.
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = on_interrupt;
  action.sa_flags = 0;  // no restart: a blocked read of input returns to see the break
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = on_ending_signal;
  action.sa_flags = SA_RESTART;
  for (const int signal_number : ending_signals) sigaction(signal_number, &action, nullptr);
}

void set_signal_cleanup(CleanupSlot slot, void (*cleanup)()) {
  cleanups[static_cast<int>(slot)] = cleanup;
}

void run_signal_cleanups() {
  for (auto cleanup : cleanups)
    if (cleanup != nullptr) cleanup();
}

bool InterruptSignals::take() {
  if (!break_requested) return false;
  // Several SIGINTs before one take() count as a single break.
  break_requested = 0;
  return true;
}

int signal_wake_fd() { return wake_pipe[0]; }

void wake_from_signal() {
  if (wake_pipe[1] < 0) return;
  const char byte = 1;
  [[maybe_unused]] const auto ignored = write(wake_pipe[1], &byte, 1);
}

void drain_signal_wakes() {
  if (wake_pipe[0] < 0) return;
  char bytes[64];
  while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace qrv
