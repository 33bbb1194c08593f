// What the printer's errors mean for the clerk: the printer's failures, each
// with its message, and how Linux's errors and printer status map to them.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "device_interfaces/device_outcomes.h"

namespace qrv {

// The printer's failures. Each has its row in printer_failures below: its
// wire byte, its message and its facts. The order here means nothing.
enum class PrinterCause {
  unavailable,  // no usable printer device
  not_ready,    // off-line, or no byte taken for the timeout
  fault,        // the printer reports a fault
  out_of_paper,
  permission_denied,  // protection or sharing
  io_error,           // any other
};

struct PrinterFailure {
  PrinterCause cause;
  // The failure's byte from a CUPS job's process to the program. Fixed and
  // never reused: a byte no row has is refused on arrival, never read as
  // another failure.
  char wire_byte;
  // What the clerk is shown, exactly.
  std::string_view message;
  // The failure says that nothing of the report reached the paper (the
  // device is found missing at the first byte printed); a device that
  // fails so once bytes went out may have printed part of it.
  bool nothing_printed;
  // The printer stops for it until someone sees to it (its paper, a
  // fault): reported while a job prints, it is the message at once, though
  // the job may go on once it is cleared.
  bool stops_the_printer;
};

// The one table of the printer's failures. A new failure is its name in
// PrinterCause, its row here (a wire byte no row has, its message, its
// facts), its case in the test of this table and its entry among the
// manual page's messages; then the devices that find it throw it.
inline constexpr std::array printer_failures{
    // cause, wire byte, message, nothing printed, stops the printer
    PrinterFailure{PrinterCause::unavailable, 'U', "Device unavailable", true, false},
    PrinterFailure{PrinterCause::not_ready, 'T', "Device timeout", false, false},
    PrinterFailure{PrinterCause::fault, 'F', "Device fault", false, true},
    PrinterFailure{PrinterCause::out_of_paper, 'P', "Out of paper", false, true},
    PrinterFailure{PrinterCause::permission_denied, 'D', "Permission denied", false, false},
    PrinterFailure{PrinterCause::io_error, 'I', device_io_error, false, false},
};

// No failure twice, no wire byte twice, and a row for the I/O error: the
// failure of a cause with none.
consteval bool each_failure_and_byte_once() {
  for (std::size_t row = 0; row < printer_failures.size(); ++row)
    for (std::size_t other = row + 1; other < printer_failures.size(); ++other)
      if (printer_failures[row].cause == printer_failures[other].cause ||
          printer_failures[row].wire_byte == printer_failures[other].wire_byte)
        return false;
  return true;
}
consteval bool io_error_has_a_row() {
  for (const PrinterFailure& failure : printer_failures)
    if (failure.cause == PrinterCause::io_error) return true;
  return false;
}
static_assert(each_failure_and_byte_once(), "a printer failure or its wire byte is in two rows");
static_assert(io_error_has_a_row(), "the I/O error has no row");

// The row of `cause`; the I/O error's for a cause with no row of its own.
const PrinterFailure& failure_of(PrinterCause cause);
std::string_view message_of(PrinterCause cause);
// The failure a byte from the wire names; nullopt for a byte no row has.
std::optional<PrinterCause> cause_of_wire_byte(char byte);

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
