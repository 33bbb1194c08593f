// The speaker: plays music-macro notation.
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
