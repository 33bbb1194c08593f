/*
 * Runs a workflow and turns each way it can end into closing messages and an exit status: 0 for a
 * normal end or a break, 1 for a failure. The printer is closed before an ending is shown.
 */
#include "console/run_endings.h"

namespace qrv {

Text failure_report_text(const RunFailure& failure) {
  Text text = "\r\n" + failure.message + " in " + "module " + "QRV100  " + " at address " +
              address_of(failure.site) + "\r\n";
  if (!failure.saved_report_note.empty()) text += failure.saved_report_note + "\r\n";
  return text;
}

int play_run(Services& services, void (*workflow)()) {
  ServicesInUse in_use(services);
  int status = 0;
  try {
    // The inner try is needed because a handler's own exceptions reach only an enclosing try.
    try {
      workflow();
    } catch (const EndOfRun&) {
      services.printer.close();
    } catch (const BreakKey&) {
      services.printer.close();
      services.console.show_ending("*Break*");
      services.console.closing_prompt();
    } catch (const RunFailure& failure) {
      status = 1;
      services.printer.close();
      services.console.show_ending(failure_report_text(failure));
      services.console.closing_prompt();
    }
  } catch (const DeviceFailure&) {
    status = 1;  // the console failed while the ending was shown: nothing more to say
  }
  // Also covers a workflow that simply returns, which no handler sees.
  services.printer.close();
  services.console.give_back();
  return status;
}

}  // namespace qrv
