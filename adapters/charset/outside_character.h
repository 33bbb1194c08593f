// One character of the outside encoding, gathered from its bytes as they
// arrive: in UTF-8 a lead byte and its continuation bytes, elsewhere one
// byte.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "charset/cp437_codec.h"

namespace qrv {

class OutsideCharacter {
 public:
  explicit OutsideCharacter(const Cp437Codec& codec) : codec_(codec) {}

  bool empty() const { return bytes_.empty(); }
  // Whether `byte` can continue the character begun: a byte that cannot
  // cuts it short.
  static bool continued_by(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
  // Adds `byte`, which starts the character when none is begun; true once
  // the character is whole.
  bool add(char byte) {
    if (bytes_.empty()) length_ = codec_.character_length(static_cast<unsigned char>(byte));
    bytes_ += byte;
    return bytes_.size() >= length_;
  }
  // The bytes gathered, whole or cut short; then none.
  std::string take() { return std::exchange(bytes_, {}); }

 private:
  const Cp437Codec& codec_;
  std::string bytes_;
  std::size_t length_ = 0;
};

}  // namespace qrv
