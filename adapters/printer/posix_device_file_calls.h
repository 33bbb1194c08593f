// The printer device's system calls as Linux makes them.
#pragma once

#include "printer/device_file_calls.h"

namespace qrv {

// Holds no state, so the caller owns each descriptor from open_device to close_device.
class PosixDeviceFileCalls final : public DeviceFileCalls {
 public:
  int open_device(const char* path) override;
  // The count taken may be less than `size`; a negative result is an errno negated.
  long write_some(int fd, const char* bytes, std::size_t size) override;
  void close_device(int fd) override;
  PrinterDriver driver_of(int fd) override;
  std::optional<int> flags_of(int fd) override;
  void set_abort_on_error(int fd, bool abort) override;
  std::optional<int> status_of(int fd) override;
  // Reports no outcome: the next write shows whether the device takes bytes.
  void wait_writable(int fd, std::chrono::milliseconds limit) override;
};

}  // namespace qrv
