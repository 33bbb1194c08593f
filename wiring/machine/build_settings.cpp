// Compiled once per executable, with that executable's settings.
#include "machine/build_settings.h"

namespace qrv {

const BuildSettings& build_settings() {
  static const BuildSettings settings{QRV_PRINTER_DEVICE, std::chrono::seconds(QRV_PRINTER_TIMEOUT)};
  return settings;
}

}  // namespace qrv
