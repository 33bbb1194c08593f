// The printer the build names, reached the way its form says. Compiled with
// each program, which has the CUPS printer only when it prints through CUPS.
#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "device_interfaces/end_requests.h"
#include "device_interfaces/monotonic_clock.h"
#include "printer/device_file_calls.h"
#include "printer/printer_port.h"

namespace qrv {

struct PrinterNeeds {
  std::chrono::seconds timeout;
  DeviceFileCalls& system;
  MonotonicClock& clock;
  EndRequests& end_requests;
};

// Nothing for a setting the build refuses, or one for another program's printer.
std::unique_ptr<PrinterPort> printer_port_for(std::string_view setting, const PrinterNeeds& needs);

}  // namespace qrv
