#include "run/play_run.h"

#include <optional>

#include "run/end_of_run.h"

namespace qrv {

Text failure_report_text(const RunFailure& failure) {
  Text text =
      "\r\n" + failure.message + " in " + "module " + "QRV100  " + " at address " + address_of(failure.site) + "\r\n";
  if (!failure.saved_report_note.empty()) text += failure.saved_report_note + "\r\n";
  return text;
}

int play_run(Services& services, void (*workflow)()) {
  ServicesInUse in_use(services);
  int status = 0;
  std::optional<Text> ending;  // shown before the closing prompt
  bool prompt = true;
  try {
    workflow();
  } catch (const EndOfRun&) {
  } catch (const BreakKey&) {
    ending = "*Break*";
  } catch (const RunFailure& failure) {
    status = 1;
    ending = failure_report_text(failure);
  } catch (const EndRequested& request) {
    status = 1;
    ending = "\r\n" + request.saved_report_note + "\r\n";
    prompt = false;  // the run was asked to end: no key to wait for
  }
  services.printer.close();
  if (ending) {
    try {
      services.console.show_ending(*ending);
      if (prompt) services.console.closing_prompt();
    } catch (const DeviceFailure&) {
      status = 1;  // the console failed while the ending was shown: nothing more to say
    }
  }
  services.console.give_back();
  return status;
}

}  // namespace qrv
