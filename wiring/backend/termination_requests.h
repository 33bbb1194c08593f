// CUPS's request to stop a job: SIGTERM, sent when the job is cancelled.
// The printer's waits see it within a tenth of a second and stop, leaving
// the bytes the printer has not taken unsent.
#pragma once

#include "device_interfaces/end_requests.h"

namespace qrv {

class TerminationRequests final : public EndRequests {
 public:
  // Catches SIGTERM from now on.
  TerminationRequests();
  void hold() override {}
  bool request_held() override;
  void release() override {}
};

}  // namespace qrv
