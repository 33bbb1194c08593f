// Time that only moves forward, for pauses and timeouts: the notes'
// schedule, a lone Esc, a printer that takes nothing. Tests give one that
// needs no waiting; the machine's is SteadyClock.
#pragma once

#include <chrono>
#include <stop_token>

namespace qrv {

class MonotonicClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~MonotonicClock() = default;
  virtual time_point now() = 0;
  // Waits until `deadline`; false when a stop was requested first.
  virtual bool wait_until(time_point deadline, std::stop_token stop) = 0;
};

}  // namespace qrv
