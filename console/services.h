// The services of one run, reached by the workflow's service calls.
#pragma once

#include "console/clock.h"
#include "console/endings.h"
#include "console/console_device.h"
#include "console/printer_channel.h"

namespace qrv {

struct Services {
  Console& console;
  PrinterChannel& printer;
  const Clock& clock;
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
