/*
 * Decides when a wait on a printer is over.
 */
#include "printer/printer_wait.h"

#include <algorithm>

#include "printer/printer_errors.h"
#include "printer/printer_port.h"

namespace qrv {

void PrinterWait::check() const {
  // A request to end wins over a timeout that has passed too.
  if (end_requests_.request_held()) throw PrinterStopped{};
  if (clock_.now() >= deadline()) throw PrinterFault{PrinterCause::not_ready};
}

MonotonicClock::time_point PrinterWait::deadline() const {
  const auto timeout_ends = last_progress_ + timeout_;
  // With progress at second 100, a 30-second timeout and a limit at 120, the wait ends at 120.
  return limit_ ? std::min(timeout_ends, *limit_) : timeout_ends;
}

}  // namespace qrv
