// One CUPS job sent to a printer: the job's document, from its spool file
// (as many copies as the job asks for) or from the standard input, then
// the report's end, which for a network printer is done only on the
// printer's orderly close.
#pragma once

#include <string>

#include "printer/printer_port.h"

namespace qrv {

struct JobOutcome {
  bool printed = false;
  // Why not, for CUPS's log and the queue's message: the printer message,
  // and what the printer may have done with the job.
  std::string failure;
};

// `file` empty: the standard input, once.
JobOutcome send_job(PrinterPort& printer, const std::string& file, int copies);

}  // namespace qrv
