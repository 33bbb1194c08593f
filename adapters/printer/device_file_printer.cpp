#include "printer/device_file_printer.h"

#include <linux/lp.h>

#include <cerrno>

#include "printer/printer_errors.h"
#include "printer/printer_wait.h"

namespace qrv {

void DeviceFilePrinter::open_device() {
  const int fd = system_.open_device(path_.c_str());
  if (fd < 0) throw PrinterFault{cause_of_open_error(-fd)};
  fd_ = fd;
  driver_ = system_.driver_of(fd_);
  if (driver_ == PrinterDriver::other) return;
  // The parallel driver keeps its flags after close: note them to restore.
  if (driver_ == PrinterDriver::parallel) saved_flags_ = system_.flags_of(fd_);
  system_.set_abort_on_error(fd_, true);
}

void DeviceFilePrinter::write(std::string_view bytes) {
  if (fd_ < 0) open_device();
  PrinterWait wait(timeout_, clock_, end_requests_);
  while (!bytes.empty()) {
    const long written = system_.write_some(fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      wait.progressed();
      sent_since_open_ = true;
      continue;
    }
    const int error = written == 0 ? EAGAIN : static_cast<int>(-written);
    if (error == EINTR) continue;
    if (error != EAGAIN) fail_write(error);
    wait.check();
    system_.wait_writable(fd_, std::chrono::milliseconds(100));
  }
}

void DeviceFilePrinter::fail_write(int error) {
  std::optional<int> status;
  if (driver_ != PrinterDriver::other) status = system_.status_of(fd_);
  const PrinterCause cause = cause_of_write_error(error, status);
  // A device that goes away once bytes went out may have printed part of
  // the report: not a failure that says nothing was printed.
  if (failure_of(cause).nothing_printed && sent_since_open_) throw PrinterFault{PrinterCause::io_error};
  throw PrinterFault{cause};
}

void DeviceFilePrinter::close() {
  if (fd_ < 0) return;
  if (saved_flags_) system_.set_abort_on_error(fd_, (*saved_flags_ & LP_ABORT) != 0);
  system_.close_device(fd_);
  fd_ = -1;
  sent_since_open_ = false;
  saved_flags_.reset();
  driver_ = PrinterDriver::other;
}

}  // namespace qrv
