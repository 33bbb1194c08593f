// The one wiring of a run's services: the console and the printer channel
// put together from the parts a run is played on. A run on this machine
// gives its real devices; the tests give their own.
#pragma once

#include "device_interfaces/end_requests.h"
#include "device_interfaces/line_input.h"
#include "device_interfaces/local_clock.h"
#include "device_interfaces/screen.h"
#include "device_interfaces/system_log.h"
#include "device_interfaces/tone_player.h"
#include "printer/printer_port.h"
#include "printer/report_file.h"

namespace qrv {

struct RunParts {
  // The console: the closing key is waited for only where both standard
  // input and output are the terminal (else null).
  Screen& screen;
  LineInput& input;
  TonePlayer& tones;
  ClosingKeyWait* closing_key;
  // The printer: the port the report goes to, what keeps a report the port
  // could not take, and the requests to end the run that stop the sending.
  PrinterPort& printer;
  ReportSaver& saver;
  EndRequests& end_requests;
  const LocalClock& clock;
  SystemLog& log;
};

// Plays `workflow` to its end on `parts`; the result is the exit status.
int play_run_on(const RunParts& parts, void (*workflow)());

}  // namespace qrv
