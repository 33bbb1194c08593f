#include "run/play_run.h"

#include <algorithm>
#include <optional>
#include <string>

#include "run/end_of_run.h"

namespace qrv {

namespace {

// The module's name in its field of eight characters, as the failure
// report prints it.
constexpr const char* module_field = "QRV100  ";

// An ending's text on one line, for the system log: its lines joined by
// "; ".
std::string one_line(const Text& ending) {
  std::string line;
  for (std::size_t start = 0, end; start < ending.size(); start = end + 2) {
    end = std::min(ending.find("\r\n", start), ending.size());
    if (end == start) continue;
    if (!line.empty()) line += "; ";
    line.append(ending, start, end - start);
  }
  return line;
}

}  // namespace

Text failure_report_text(const RunFailure& failure) {
  Text text =
      "\r\n" + failure.message + " in module " + module_field + " at address " + address_of(failure.site) + "\r\n";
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
  // The clerk reads the ending first; then the admin learns of a failure,
  // or of a report saved as the run was asked to end, from the system log,
  // which never keeps the screen waiting.
  const bool for_the_log = status != 0;
  bool shown = false;
  if (ending) {
    try {
      services.console.show_ending(*ending);
      shown = true;
    } catch (const DeviceFailure&) {
      status = 1;  // the console failed while the ending was shown: nothing more to say
    }
  }
  if (for_the_log) services.log.note_failure(one_line(*ending));
  // A request to end that waited while the report printed ends the run
  // here, once its ending is on the screen.
  services.printer.close();
  if (shown && prompt) {
    try {
      services.console.closing_prompt();
    } catch (const DeviceFailure&) {
      status = 1;
    }
  }
  services.console.give_back();
  return status;
}

}  // namespace qrv
