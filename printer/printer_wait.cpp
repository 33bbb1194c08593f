/*
 * Ends a printer wait by exception, testing the end request first so that it outranks an expired
 * timeout.
 */
#include "printer/printer_wait.h"

#include "printer/printer_errors.h"
#include "printer/printer_port.h"

namespace qrv {

void PrinterWait::check() const {
  if (end_requests_.request_held()) throw PrinterStopped{};
  if (clock_.now() - last_progress_ >= timeout_) throw PrinterFault{PrinterCause::not_ready};
}

}  // namespace qrv
