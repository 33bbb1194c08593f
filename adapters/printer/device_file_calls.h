// The system calls the printer device makes: the real ones, or in tests a
// stand-in for what no real file can produce (a busy port, a status byte).
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace qrv {

enum class PrinterDriver { parallel, usb, other };

class DeviceFileCalls {
 public:
  virtual ~DeviceFileCalls() = default;
  // A file descriptor, or -errno.
  virtual int open_device(const char* path) = 0;
  // Bytes written, or -errno.
  virtual long write_some(int fd, const char* bytes, std::size_t size) = 0;
  virtual void close_device(int fd) = 0;
  virtual PrinterDriver driver_of(int fd) = 0;
  // The driver's flags (LPGETFLAGS), when it has them.
  virtual std::optional<int> flags_of(int fd) = 0;
  // Report errors at once instead of waiting for the printer (LPABORT).
  virtual void set_abort_on_error(int fd, bool abort) = 0;
  // The printer's status byte (LPGETSTATUS), when it can be read.
  virtual std::optional<int> status_of(int fd) = 0;
  // Returns when the device may take bytes again, or after `limit`.
  virtual void wait_writable(int fd, std::chrono::milliseconds limit) = 0;
};

}  // namespace qrv
