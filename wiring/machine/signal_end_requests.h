// Requests to end the run as this machine makes them: the signals that ask
// a process to end (SIGTERM, SIGHUP, ...), held while a report prints.
#pragma once

#include "device_interfaces/end_requests.h"
#include "signals/run_signals.h"

namespace qrv {

class SignalEndRequests final : public EndRequests {
 public:
  void hold() override { hold_ending_signals(); }
  bool request_held() override { return ending_signal_waits(); }
  void release() override { release_ending_signals(); }
};

}  // namespace qrv
