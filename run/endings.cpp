/*
 * Ends a run by throwing EndOfRun, which play_run turns into status 0.
 */
#include "services/endings.h"

#include "devices/run_outcomes.h"
#include "run/run_services.h"

namespace qrv {

void end_run() {
  end_printed_report();
  throw EndOfRun{};
}

}  // namespace qrv
