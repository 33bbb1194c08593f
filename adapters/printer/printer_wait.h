// Waiting on a printer: given up once it has made no progress for the
// timeout, or at a limit set for the whole wait, and cut short when the run
// is asked to end.
#pragma once

#include <chrono>
#include <optional>

#include "device_interfaces/end_requests.h"
#include "device_interfaces/monotonic_clock.h"

namespace qrv {

// However a printer goes on, a wait for it to print a report ends this
// many timeouts after it began: one that sends news without end (a status
// line each second, a message that keeps changing) is given up all the
// same.
inline constexpr int whole_wait_in_timeouts = 10;

class PrinterWait {
 public:
  PrinterWait(std::chrono::seconds timeout, MonotonicClock& clock, EndRequests& end_requests)
      : timeout_(timeout), clock_(clock), end_requests_(end_requests), last_progress_(clock.now()) {}

  // The printer took bytes or changed its state: the timeout starts again.
  void progressed() { last_progress_ = clock_.now(); }
  // The wait ends at `limit` whatever progress comes before it.
  void end_by(MonotonicClock::time_point limit) { limit_ = limit; }
  // Before each wait: throws PrinterStopped when the run is asked to end,
  // PrinterFault "not ready" once the timeout has passed without progress,
  // or the limit has come.
  void check() const;
  // When the wait runs out unless there is progress first.
  MonotonicClock::time_point deadline() const;

 private:
  std::chrono::seconds timeout_;
  MonotonicClock& clock_;
  EndRequests& end_requests_;
  MonotonicClock::time_point last_progress_;
  std::optional<MonotonicClock::time_point> limit_;
};

}  // namespace qrv
