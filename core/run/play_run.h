// Playing a run to its end: whichever way it ends, the ending is shown,
// the printer closed and the console given back; the result is the exit
// status.
#pragma once

#include "device_interfaces/device_outcomes.h"
#include "run/run_services.h"

namespace qrv {

// The failure report's bytes: CR LF, the message, the module and the
// failed call's address, CR LF, then the saved-report line if any.
Text failure_report_text(const RunFailure& failure);

// Runs `workflow` on `services`: 0 after end_run or the break key, 1 after
// a failure or a request to end that came while a report printed.
int play_run(Services& services, void (*workflow)());

}  // namespace qrv
