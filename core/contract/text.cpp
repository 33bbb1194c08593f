/*
 * Changes case by ASCII range tests, not the locale's functions, so the result is the same under
 * any locale and bytes above 127 stay untouched.
 */
#include "contract/text.h"

#include <algorithm>

namespace qrv {

Text to_upper(const Text& text) {
  Text result = text;
  std::transform(result.begin(), result.end(), result.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
  return result;
}

Text to_lower(const Text& text) {
  Text result = text;
  std::transform(result.begin(), result.end(), result.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return result;
}

}  // namespace qrv
