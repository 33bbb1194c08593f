/*
 * Forwards the workflow's printing to the run's printer channel, and ends a run by throwing
 * EndOfRun to play_run.
 */
#include "console/printer.h"

#include "console/endings.h"
#include "console/services.h"

namespace qrv {

void printer_text(const Text& text, CallSite site) {
  ServicesInUse::current().printer.print(text, false, site);
}

void printer_line(const Text& text, CallSite site) {
  ServicesInUse::current().printer.print(text, true, site);
}

void end_run() { throw EndOfRun{}; }

}  // namespace qrv
