#include "services/printer.h"

#include "services/run_outcomes.h"
#include "services/run_services.h"

namespace qrv {

namespace {

// The screen is drawn before the printer may make the run wait.
void print_item(const Text& text, bool end_line, CallSite site) {
  on_console(site, [](RunConsole& console) { console.flush(); });
  ServicesInUse::current().printer.print(text, end_line, site);
}

}  // namespace

void printer_text(const Text& text, CallSite site) { print_item(text, false, site); }

void printer_line(const Text& text, CallSite site) { print_item(text, true, site); }

void end_run() {
  end_printed_report();
  throw EndOfRun{};
}

}  // namespace qrv
