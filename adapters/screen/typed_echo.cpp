#include "screen/typed_echo.h"

#include <algorithm>

namespace qrv {

std::string TypedEcho::move_to(const Text& value, std::size_t to) {
  std::string bytes;
  if (to < cursor_) bytes.assign(cursor_ - to, '\b');
  else bytes = codec_.to_outside(value.substr(cursor_, to - cursor_));
  cursor_ = to;
  return bytes;
}

std::string TypedEcho::update(const Text& value, std::size_t cursor) {
  const auto differ = std::mismatch(shown_.begin(), shown_.end(), value.begin(), value.end());
  const auto first_change = static_cast<std::size_t>(differ.first - shown_.begin());
  // Back to where the change starts, or ahead over what is unchanged.
  std::string bytes = move_to(shown_, std::min(first_change, cursor));
  if (first_change < std::max(shown_.size(), value.size())) {
    const std::size_t from = cursor_;
    bytes += codec_.to_outside(value.substr(from));
    // Blanks over what a shorter value no longer covers.
    const std::size_t end = std::max(shown_.size(), value.size());
    bytes.append(end - value.size(), ' ');
    cursor_ = end;
  }
  shown_ = value;
  return bytes + move_to(value, cursor);
}

}  // namespace qrv
