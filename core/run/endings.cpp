/*
 * Completes the printed report, whose failure then wins over EndOfRun.
 */
#include "contract/endings.h"

#include "run/end_of_run.h"
#include "run/run_services.h"

namespace qrv {

void end_run() {
  end_printed_report();
  throw EndOfRun{};
}

}  // namespace qrv
