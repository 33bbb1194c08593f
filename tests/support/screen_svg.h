// A picture of the 80 x 25 screen model as the clerk sees it: each cell's
// glyph in its PC colour on black, and the cursor where it shows.
#pragma once

#include <string>

#include "charset/cp437_codec.h"
#include "screen/screen_model.h"

namespace qrv::testing {

// An SVG image; `title` is its accessible name.
std::string screen_svg(const ScreenModel& model, const Cp437Codec& codec, const std::string& title);

}  // namespace qrv::testing
