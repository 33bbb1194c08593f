// The services of one run, reached by the workflow's service calls.
#pragma once

#include "console/clock.h"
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

}  // namespace qrv
