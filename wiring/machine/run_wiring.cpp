/*
 * Builds the console and the printer channel as locals over the caller's parts, which must
 * therefore outlive the call to play_run().
 */
#include "machine/run_wiring.h"

#include "printer/printer_channel.h"
#include "run/play_run.h"
#include "run/run_console.h"

namespace qrv {

int play_run_on(const RunParts& parts, void (*workflow)()) {
  RunConsole console(parts.screen, parts.input, parts.tones, parts.closing_key);
  PrinterChannel printer(parts.printer, parts.saver, parts.end_requests);
  Services services{console, printer, parts.clock, parts.log};
  return play_run(services, workflow);
}

}  // namespace qrv
