/*
 * Turns errno values and printer status bits into a PrinterCause, and a cause into the message the
 * clerk reads. Open and write errors share one table, and an error outside it becomes io_error. A
 * write error can also be explained by the status byte.
 */
#include "printer/printer_errors.h"

#include <cerrno>

#include "devices/device_outcomes.h"

namespace qrv {

std::string_view message_of(PrinterCause cause) {
  switch (cause) {
    case PrinterCause::unavailable: return "Device unavailable";
    case PrinterCause::not_ready: return "Device timeout";
    case PrinterCause::fault: return "Device fault";
    case PrinterCause::out_of_paper: return "Out of paper";
    case PrinterCause::permission_denied: return "Permission denied";
    // Leaves the switch for the return below it, which also serves a value outside the enum.
    case PrinterCause::io_error: break;
  }
  return device_io_error;
}

namespace {

// Errors that mean the same at open and at write.
std::optional<PrinterCause> common_cause(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case EISDIR: return PrinterCause::unavailable;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY: return PrinterCause::permission_denied;
    case ENOSPC: return PrinterCause::out_of_paper;
    case EAGAIN:
    case ETIMEDOUT: return PrinterCause::not_ready;
    default: return std::nullopt;
  }
}

}  // namespace

PrinterCause cause_of_open_error(int error) { return common_cause(error).value_or(PrinterCause::io_error); }

PrinterCause cause_of_write_error(int error, std::optional<int> status) {
  // EIO does not say what went wrong, so the status byte decides: 0x10 (selected, no-error bit
  // clear) gives fault, while 0x18 shows nothing wrong and gives io_error.
  if (error == EIO && status) return cause_of_status(*status).value_or(PrinterCause::io_error);
  return common_cause(error).value_or(PrinterCause::io_error);
}

std::optional<PrinterCause> cause_of_status(int status) {
  // Paper out is a set bit, but the other two conditions are clear bits. A status of 0x20
  // therefore meets all three tests, and the order makes it out_of_paper; a status of 0 gives
  // not_ready.
  if (status & status_paper_out) return PrinterCause::out_of_paper;
  if (!(status & status_selected)) return PrinterCause::not_ready;
  if (!(status & status_no_error)) return PrinterCause::fault;
  return std::nullopt;
}

}  // namespace qrv
