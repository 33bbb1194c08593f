// The printer channel and the endings of a run.
#pragma once

#include "services/call_site.h"
#include "services/text.h"

namespace qrv {

// One item to the printer; printer_line then sends CR LF.
void printer_text(const Text& text, CallSite site = CallSite::here());
void printer_line(const Text& text = {}, CallSite site = CallSite::here());

// Quit: the printer closed, the cursor back at the print position, the
// screen left as it is, exit status 0.
[[noreturn]] void end_run();

}  // namespace qrv
