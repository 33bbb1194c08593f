// What a locale's name alone says of its characters.
#pragma once

#include <string_view>

namespace qrv {

// Whether the codec for the locale named `name` (as LC_ALL, LC_CTYPE or
// LANG give it) is UTF-8's whether or not that locale is installed: its
// name says UTF-8, or it is the C locale, whose ASCII is taken as UTF-8 and
// which is what a missing locale leaves. False where only the locale
// itself can tell.
bool names_utf8_codec(std::string_view name);

}  // namespace qrv
