// What the printer's errors mean for the clerk: the printer messages, and
// how Linux's errors and printer status map to them.
#pragma once

#include <optional>
#include <string_view>

namespace qrv {

enum class PrinterCause {
  unavailable,  // no usable printer device
  not_ready,    // off-line, or no byte taken for the timeout
  fault,        // the printer reports a fault
  out_of_paper,
  permission_denied,  // protection or sharing
  io_error,           // any other
};

std::string_view message_of(PrinterCause cause);

// Status byte bits as the parallel and USB printer drivers report them.
inline constexpr int status_paper_out = 0x20;
inline constexpr int status_selected = 0x10;  // on-line
inline constexpr int status_no_error = 0x08;  // clear means fault

PrinterCause cause_of_open_error(int error);
// `status` is the printer's status byte when it could be read.
PrinterCause cause_of_write_error(int error, std::optional<int> status);
// Paper out, off-line and fault in that order; nullopt when none is set.
std::optional<PrinterCause> cause_of_status(int status);

// Thrown by printer devices.
struct PrinterFault {
  PrinterCause cause;
};

}  // namespace qrv
