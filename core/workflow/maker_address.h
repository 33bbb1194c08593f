// The maker's address lines on the opening screen, a build setting.
#pragma once

#include "contract/text.h"

namespace qrv {

Text maker_address_line_1();
Text maker_address_line_2();

}  // namespace qrv
