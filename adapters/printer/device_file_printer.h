// The printer's device file: opened by the first byte, written without
// blocking, so a printer that takes nothing for the timeout is reported as
// not ready instead of hanging the run.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "device_interfaces/end_requests.h"
#include "device_interfaces/monotonic_clock.h"
#include "printer/device_file_calls.h"
#include "printer/printer_port.h"

namespace qrv {

class DeviceFilePrinter final : public PrinterPort {
 public:
  DeviceFilePrinter(std::string path, std::chrono::seconds timeout, DeviceFileCalls& system, MonotonicClock& clock,
                    EndRequests& end_requests)
      : path_(std::move(path)), timeout_(timeout), system_(system), clock_(clock), end_requests_(end_requests) {}
  ~DeviceFilePrinter() override { close(); }
  DeviceFilePrinter(const DeviceFilePrinter&) = delete;
  DeviceFilePrinter& operator=(const DeviceFilePrinter&) = delete;

  void write(std::string_view bytes) override;
  void end_report() override {}
  void close() override;

 private:
  void open_device();
  [[noreturn]] void fail_write(int error);

  std::string path_;
  std::chrono::seconds timeout_;
  DeviceFileCalls& system_;
  MonotonicClock& clock_;
  EndRequests& end_requests_;
  bool sent_since_open_ = false;
  int fd_ = -1;
  PrinterDriver driver_ = PrinterDriver::other;
  std::optional<int> saved_flags_;
};

}  // namespace qrv
