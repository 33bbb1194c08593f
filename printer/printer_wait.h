// Waiting on a printer: given up once it has made no progress for the
// timeout, and cut short when the run is asked to end.
#pragma once

#include <chrono>

#include "devices/end_requests.h"
#include "devices/monotonic_clock.h"

namespace qrv {

class PrinterWait {
 public:
  PrinterWait(std::chrono::seconds timeout, MonotonicClock& clock, EndRequests& end_requests)
      : timeout_(timeout), clock_(clock), end_requests_(end_requests), last_progress_(clock.now()) {}

  // The printer took bytes or changed its state: the timeout starts again.
  void progressed() { last_progress_ = clock_.now(); }
  // Before each wait: throws PrinterStopped when the run is asked to end,
  // PrinterFault "not ready" once the timeout has passed without progress.
  void check() const;
  // When the timeout runs out unless there is progress first.
  MonotonicClock::time_point deadline() const { return last_progress_ + timeout_; }

 private:
  std::chrono::seconds timeout_;
  MonotonicClock& clock_;
  EndRequests& end_requests_;
  MonotonicClock::time_point last_progress_;
};

}  // namespace qrv
