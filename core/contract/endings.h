// The endings of a run the workflow calls.
#pragma once

namespace qrv {

// Quit: the printer closed, the cursor back at the print position, the
// screen left as it is, exit status 0.
[[noreturn]] void end_run();

}  // namespace qrv
