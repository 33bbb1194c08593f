// Text as the program holds it: bytes of the PC character set (code page 437).
#pragma once

#include <cstddef>
#include <string>

namespace qrv {

using Text = std::string;

// The most characters a typed value may hold.
inline constexpr std::size_t line_limit = 255;

// Copies with only the ASCII letters changed.
Text to_upper(const Text& text);
Text to_lower(const Text& text);

}  // namespace qrv
