// Compiled once per executable, with that executable's settings.
#include "console/build_settings.h"

#include "console/cp437.h"
#include "workflow/maker_address.h"

namespace qrv {

const BuildSettings& build_settings() {
  static const BuildSettings settings{QRV_PRINTER_DEVICE,
                                      std::chrono::seconds(QRV_PRINTER_TIMEOUT)};
  return settings;
}

// The settings are written in UTF-8; the screen shows them in the PC set.
Text maker_address_line_1() { return Cp437Codec("UTF-8").to_pc_text(QRV_MAKER_ADDRESS_1); }

Text maker_address_line_2() { return Cp437Codec("UTF-8").to_pc_text(QRV_MAKER_ADDRESS_2); }

}  // namespace qrv
