// The line being typed, echoed on a terminal that can only write on and
// step back (a dumb terminal): each edit writes what changed and steps
// back with backspaces to the editing cursor.
#pragma once

#include <cstddef>
#include <string>

#include "charset/cp437_codec.h"
#include "contract/text.h"

namespace qrv {

class TypedEcho {
 public:
  explicit TypedEcho(const Cp437Codec& codec) : codec_(codec) {}

  // A new line: nothing of it echoed yet.
  void begin() {
    shown_.clear();
    cursor_ = 0;
  }
  // Bytes that make the echo show `value` with the cursor at `cursor`.
  std::string update(const Text& value, std::size_t cursor);

 private:
  // Bytes that take the echo's cursor forward over `value` or back to `to`.
  std::string move_to(const Text& value, std::size_t to);

  const Cp437Codec& codec_;
  Text shown_;
  std::size_t cursor_ = 0;
};

}  // namespace qrv
