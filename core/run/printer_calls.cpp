#include "contract/printer.h"
#include "device_interfaces/device_outcomes.h"
#include "run/run_services.h"

namespace qrv {

namespace {

// The screen is drawn before the printer may make the run wait. A screen
// that fails here fails again at the next console call, once the report is
// complete: the report is never cut short by the screen.
void print_item(const Text& text, bool end_line, CallSite site) {
  Services& services = ServicesInUse::current();
  try {
    services.console.flush();
  } catch (const DeviceFailure&) {}
  services.printer.print(text, end_line, site);
}

}  // namespace

void printer_text(const Text& text, CallSite site) { print_item(text, false, site); }

void printer_line(const Text& text, CallSite site) { print_item(text, true, site); }

}  // namespace qrv
