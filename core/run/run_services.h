// The services of one run, reached by the workflow's service calls.
#pragma once

#include <optional>

#include "device_interfaces/device_outcomes.h"
#include "device_interfaces/local_clock.h"
#include "device_interfaces/report_printer.h"
#include "device_interfaces/system_log.h"
#include "run/run_console.h"

namespace qrv {

struct Services {
  RunConsole& console;
  ReportPrinter& printer;
  const LocalClock& clock;
  SystemLog& log;
  // The clock's reading a date was shown for, until the time beside it is:
  // one reading for both, so that across midnight the old day's date never
  // stands beside the new day's time.
  std::optional<LocalTime> date_reading = std::nullopt;
};

// Makes `services` the ones the service calls use, while it lives.
class ServicesInUse {
 public:
  explicit ServicesInUse(Services& services);
  ~ServicesInUse();
  ServicesInUse(const ServicesInUse&) = delete;
  ServicesInUse& operator=(const ServicesInUse&) = delete;

  static Services& current();

 private:
  Services* previous_;
};

// The report being printed is complete once the workflow turns from the
// printer to anything else: any console call, or the end of the run. Every
// such path takes this step first, so a printer failure is never skipped.
void end_printed_report();

// Runs `operation` on the run's console; a device failure becomes the
// run's failure at `site`.
template <typename Operation>
auto on_console(CallSite site, Operation operation) {
  Services& services = ServicesInUse::current();
  try {
    return operation(services.console);
  } catch (const DeviceFailure& failure) {
    throw RunFailure{failure.message, site, {}};
  }
}

}  // namespace qrv
