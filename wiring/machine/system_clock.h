// The machine's clock in the local time zone.
#pragma once

#include "device_interfaces/local_clock.h"

namespace qrv {

class SystemClock final : public LocalClock {
 public:
  LocalTime now() const override;
};

}  // namespace qrv
