/*
 * Checks how a printer failure is named and carried. Errno values and status bits are turned into
 * a cause, and the cause selects a row of printer_failures that holds the message, two flags and
 * the byte sent over the wire. The first tests hold that table against a second one written out
 * here and read its bytes back into causes. The later ones start from errno and status and compare
 * the resulting messages, so they rely on the same rows.
 */
#include "printer/printer_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iterator>
#include <string_view>

#include "tests/support/named_case.h"

namespace qrv {
namespace {

// The expected row, written by hand and not taken from printer_failures, so a change to a message
// or a flag there has to be repeated here.
struct FailureCase {
  PrinterCause cause;
  std::string_view message;
  bool nothing_printed;
  bool stops_the_printer;
};

// Every failure of the printer, with its message as the clerk reads it.
constexpr FailureCase every_failure[] = {
    {PrinterCause::unavailable, "Device unavailable", true, false},
    {PrinterCause::not_ready, "Device timeout", false, false},
    {PrinterCause::fault, "Device fault", false, true},
    {PrinterCause::out_of_paper, "Out of paper", false, true},
    {PrinterCause::permission_denied, "Permission denied", false, false},
    {PrinterCause::io_error, "Device I/O error", false, false},
};

TEST(PrinterFailures, EachHasItsMessageAndCrossesTheWireAsItself) {
  // The loop visits only the causes listed here; the equal sizes are what reveal a failure added
  // to the table without a case.
  EXPECT_EQ(std::size(every_failure), printer_failures.size()) << "a failure with no case here, or a case with no row";
  for (const FailureCase& c : every_failure) {
    const PrinterFailure& failure = failure_of(c.cause);
    EXPECT_EQ(failure.cause, c.cause) << c.message << ": no row of its own";
    EXPECT_EQ(message_of(c.cause), c.message);
    EXPECT_EQ(failure.nothing_printed, c.nothing_printed) << c.message;
    EXPECT_EQ(failure.stops_the_printer, c.stops_the_printer) << c.message;
    // The round trip: the byte of a cause's row must lead back to that same cause.
    EXPECT_EQ(cause_of_wire_byte(failure.wire_byte), c.cause) << c.message;
  }
}

TEST(PrinterFailures, AByteNoFailureHasIsRefused) {
  int known = 0;
  // Tries each value a byte can have. The cast to char lets the comparison with wire_byte hold for
  // values above 127 too, whether char is signed or not.
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    const std::optional<PrinterCause> cause = cause_of_wire_byte(byte);
    if (!cause) continue;
    ++known;
    EXPECT_EQ(failure_of(*cause).wire_byte, byte) << "byte " << value << " read as another failure";
  }
  // Equal counts mean that each row has a byte of its own: two rows sharing one would leave
  // `known` one short.
  EXPECT_EQ(known, static_cast<int>(printer_failures.size())) << "bytes no row has read as failures";
}

// An empty `status` stands for a write error with no printer status to go by. The two messages
// differ only where a status explains the error better than errno does.
struct ErrorCase {
  const char* name;
  int error;
  std::optional<int> status;
  const char* at_open;
  const char* at_write;
};

// Both bits are set when all is well, so a fault or an off-line printer shows as a missing bit,
// while paper out shows as a set one.
constexpr int on_line_no_error = status_selected | status_no_error;

class PrinterErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PrinterErrors, MapToTheClerksMessages) {
  const ErrorCase& c = GetParam();
  // Opening is judged by errno alone. EIO with only status_no_error set is therefore "Device I/O
  // error" at open, but "Device timeout" at write, where the status is consulted.
  EXPECT_EQ(message_of(cause_of_open_error(c.error)), c.at_open) << "errno " << c.error;
  EXPECT_EQ(message_of(cause_of_write_error(c.error, c.status)), c.at_write) << "errno " << c.error;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Errno, PrinterErrors,
    ::testing::Values(
        ErrorCase{"no_entry", ENOENT, {}, "Device unavailable", "Device unavailable"},
        ErrorCase{"not_a_directory", ENOTDIR, {}, "Device unavailable", "Device unavailable"},
        ErrorCase{"no_such_device_address", ENXIO, {}, "Device unavailable", "Device unavailable"},
        ErrorCase{"no_device", ENODEV, {}, "Device unavailable", "Device unavailable"},
        ErrorCase{"is_a_directory", EISDIR, {}, "Device unavailable", "Device unavailable"},
        ErrorCase{"access", EACCES, {}, "Permission denied", "Permission denied"},
        ErrorCase{"permission", EPERM, {}, "Permission denied", "Permission denied"},
        ErrorCase{"read_only", EROFS, {}, "Permission denied", "Permission denied"},
        ErrorCase{"busy", EBUSY, {}, "Permission denied", "Permission denied"},
        ErrorCase{"no_space", ENOSPC, {}, "Out of paper", "Out of paper"},
        ErrorCase{"timed_out", ETIMEDOUT, {}, "Device timeout", "Device timeout"},
        ErrorCase{"would_block", EAGAIN, {}, "Device timeout", "Device timeout"},
        ErrorCase{"io_error", EIO, {}, "Device I/O error", "Device I/O error"},
        ErrorCase{"broken_pipe", EPIPE, {}, "Device I/O error", "Device I/O error"},
        ErrorCase{"io_error_status_fine", EIO, on_line_no_error, "Device I/O error", "Device I/O error"},
        ErrorCase{"io_error_paper_out", EIO, on_line_no_error | status_paper_out, "Device I/O error", "Out of paper"},
        ErrorCase{"io_error_off_line", EIO, status_no_error, "Device I/O error", "Device timeout"},
        ErrorCase{"io_error_fault", EIO, status_selected, "Device I/O error", "Device fault"},
        ErrorCase{"io_error_paper_out_first", EIO, status_paper_out, "Device I/O error", "Out of paper"}),
    testing::case_name);
// clang-format on

TEST(PrinterStatus, PaperOutThenOffLineThenFault) {
  // The added 0x80 must not turn a healthy status into a failure.
  EXPECT_EQ(cause_of_status(0x80 | on_line_no_error), std::nullopt);
  // With no bit set the printer is both off line and at fault, and off line wins. With
  // status_paper_out alone those two still hold, yet paper out wins. Fault is left for a printer
  // that is selected but lacks status_no_error.
  EXPECT_EQ(cause_of_status(0), PrinterCause::not_ready);
  EXPECT_EQ(cause_of_status(status_paper_out), PrinterCause::out_of_paper);
  EXPECT_EQ(cause_of_status(status_selected), PrinterCause::fault);
}

}  // namespace
}  // namespace qrv
