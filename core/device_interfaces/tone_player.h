// The speaker: plays a tune of the notes a and c (A6 and C6, each sounded
// for 450 ms with a short silence after); any other note is a mistake of
// the caller, refused with std::invalid_argument.
#pragma once

#include <string_view>

namespace qrv {

class TonePlayer {
 public:
  virtual ~TonePlayer() = default;
  // Returns as the second note's sound ends; the rest sounds on meanwhile.
  virtual void play(std::string_view notes) = 0;
};

}  // namespace qrv
