// Requests from outside to end the run (SIGTERM, SIGHUP and the like).
// While a report prints they wait, so that the printer can stop and the
// report be kept; then they end the run.
#pragma once

namespace qrv {

class EndRequests {
 public:
  virtual ~EndRequests() = default;
  // A report starts printing: requests wait.
  virtual void hold() = 0;
  // True once a request came while they were held.
  virtual bool request_held() = 0;
  // The report is done with: requests end the run at once again, and one
  // that waited ends it now.
  virtual void release() = 0;
};

}  // namespace qrv
