/*
 * The SIGTERM handler only sets a flag, which request_held() reads. Nothing clears it, so a
 * request stays held until the process ends.
 */
#include "backend/termination_requests.h"

#include <signal.h>

namespace qrv {

namespace {

volatile sig_atomic_t terminated = 0;

void note_termination(int) { terminated = 1; }

}  // namespace

TerminationRequests::TerminationRequests() {
  struct sigaction action = {};
  action.sa_handler = note_termination;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
}

bool TerminationRequests::request_held() { return terminated != 0; }

}  // namespace qrv
