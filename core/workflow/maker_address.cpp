// The address lines as the build set them (QRV_MAKER_ADDRESS_1 and _2).
#include "workflow/maker_address.h"

#include "charset/cp437_codec.h"

namespace qrv {

namespace {

// The settings are written in UTF-8; the screen shows them in the PC set.
Text in_pc_set(const char* setting) { return Cp437Codec::utf8().to_pc_text(setting); }

}  // namespace

Text maker_address_line_1() { return in_pc_set(QRV_MAKER_ADDRESS_1); }

Text maker_address_line_2() { return in_pc_set(QRV_MAKER_ADDRESS_2); }

}  // namespace qrv
