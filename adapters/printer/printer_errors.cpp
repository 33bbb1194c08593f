/*
 * Translates errno values, printer status bits and wire bytes into the printer's failures, and
 * finds a failure's row in the table. Opening and writing share common_cause, and both fall back
 * to the I/O error for what it does not know.
 */
#include "printer/printer_errors.h"

#include <cerrno>

namespace qrv {

const PrinterFailure& failure_of(PrinterCause cause) {
  for (const PrinterFailure& failure : printer_failures)
    if (failure.cause == cause) return failure;
  // The recursion ends at once: a static_assert in the header makes sure of this row.
  return failure_of(PrinterCause::io_error);  // which has a row
}

std::string_view message_of(PrinterCause cause) { return failure_of(cause).message; }

std::optional<PrinterCause> cause_of_wire_byte(char byte) {
  for (const PrinterFailure& failure : printer_failures)
    if (failure.wire_byte == byte) return failure.cause;
  return std::nullopt;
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
  // Only EIO is vague enough to ask the status byte. With 0x18, on-line and no error, the status
  // explains nothing and the I/O error stands.
  if (error == EIO && status) return cause_of_status(*status).value_or(PrinterCause::io_error);
  return common_cause(error).value_or(PrinterCause::io_error);
}

std::optional<PrinterCause> cause_of_status(int status) {
  // Paper comes first because other bits may be off as well: 0x20 alone also reads as off-line and
  // faulty, yet out of paper is what is reported.
  if (status & status_paper_out) return PrinterCause::out_of_paper;
  if (!(status & status_selected)) return PrinterCause::not_ready;
  if (!(status & status_no_error)) return PrinterCause::fault;
  return std::nullopt;
}

}  // namespace qrv
