// The run's own ending: Quit at the menu or "n" at the question. Thrown by
// end_run and caught where the run is played, so that the way out closes
// every device as the other endings do.
#pragma once

namespace qrv {

struct EndOfRun {};

}  // namespace qrv
