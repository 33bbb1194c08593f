/*
 * Records SIGINT in a flag and writes a byte to a pipe, so a run waiting on the pipe wakes and can
 * then take the request.
 */
#include "console/signal_events.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace qrv {

namespace {

volatile std::sig_atomic_t break_requested = 0;
int wake_pipe[2] = {-1, -1};

void on_interrupt(int) {
  // Set before the wake, so whoever wakes finds the request.
  break_requested = 1;
  wake_from_signal();
}

}  // namespace

void install_break_signal() {
  // The pipe is made once; if that fails, both ends stay -1 and wakes do nothing.
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked read of input returns to see the break
  sigaction(SIGINT, &action, nullptr);
}

bool take_break_request() {
  if (!break_requested) return false;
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
  // The pipe is non-blocking, so read fails once it is empty and ends the loop.
  while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace qrv
