#include <gtest/gtest.h>

#include <cerrno>

#include "console/printer_errors.h"

namespace qrv {
namespace {

struct ErrorCase {
  int error;
  std::optional<int> status;
  const char* at_open;
  const char* at_write;
};

constexpr int on_line_no_error = status_selected | status_no_error;

class PrinterErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PrinterErrors, MapToTheClerksMessages) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(message_of(cause_of_open_error(c.error)), c.at_open) << "errno " << c.error;
  EXPECT_EQ(message_of(cause_of_write_error(c.error, c.status)), c.at_write) << "errno " << c.error;
}

INSTANTIATE_TEST_SUITE_P(
    Errno, PrinterErrors,
    ::testing::Values(
        ErrorCase{ENOENT, {}, "Device unavailable", "Device unavailable"},
        ErrorCase{ENOTDIR, {}, "Device unavailable", "Device unavailable"},
        ErrorCase{ENXIO, {}, "Device unavailable", "Device unavailable"},
        ErrorCase{ENODEV, {}, "Device unavailable", "Device unavailable"},
        ErrorCase{EISDIR, {}, "Device unavailable", "Device unavailable"},
        ErrorCase{EACCES, {}, "Permission denied", "Permission denied"},
        ErrorCase{EPERM, {}, "Permission denied", "Permission denied"},
        ErrorCase{EROFS, {}, "Permission denied", "Permission denied"},
        ErrorCase{EBUSY, {}, "Permission denied", "Permission denied"},
        ErrorCase{ENOSPC, {}, "Out of paper", "Out of paper"},
        ErrorCase{ETIMEDOUT, {}, "Device timeout", "Device timeout"},
        ErrorCase{EAGAIN, {}, "Device timeout", "Device timeout"},
        ErrorCase{EIO, {}, "Device I/O error", "Device I/O error"},
        ErrorCase{EPIPE, {}, "Device I/O error", "Device I/O error"},
        ErrorCase{EIO, on_line_no_error, "Device I/O error", "Device I/O error"},
        ErrorCase{EIO, on_line_no_error | status_paper_out, "Device I/O error", "Out of paper"},
        ErrorCase{EIO, status_no_error, "Device I/O error", "Device timeout"},
        ErrorCase{EIO, status_selected, "Device I/O error", "Device fault"},
        ErrorCase{EIO, status_paper_out, "Device I/O error", "Out of paper"}));

TEST(PrinterStatus, PaperOutThenOffLineThenFault) {
  EXPECT_EQ(cause_of_status(0x80 | on_line_no_error), std::nullopt);
  EXPECT_EQ(cause_of_status(0), PrinterCause::not_ready);
  EXPECT_EQ(cause_of_status(status_paper_out), PrinterCause::out_of_paper);
  EXPECT_EQ(cause_of_status(status_selected), PrinterCause::fault);
}

}  // namespace
}  // namespace qrv
