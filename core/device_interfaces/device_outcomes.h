// What the devices report through their interfaces besides their values:
// exceptions carried to the run's top, so that every device is closed and
// the terminal given back on the way out.
#pragma once

#include <string>

#include "contract/call_site.h"

namespace qrv {

// The break key at a line input.
struct BreakKey {};

// A device operation failed; thrown by devices, without a place.
struct DeviceFailure {
  std::string message;
};

// The first failed service of the run, where the workflow called it.
struct RunFailure {
  std::string message;
  CallSite site;
  // "Report saved to ..." or why it could not be; empty when no report was
  // being printed.
  std::string saved_report_note;
};

// A request from outside to end the run (a signal) came while a report
// printed: the printer stopped, and the report was kept.
struct EndRequested {
  // "Report saved to ..." or why it could not be.
  std::string saved_report_note;
};

// "Device I/O error": the message for a failure with no more exact cause.
inline constexpr const char* device_io_error = "Device I/O error";

}  // namespace qrv
