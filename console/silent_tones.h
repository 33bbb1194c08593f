// A speaker that is not there: the tune's timing without its sound.
#pragma once

#include "console/tones.h"

namespace qrv {

class SilentTones final : public TonePlayer {
 public:
  void play(std::string_view notes) override;
};

}  // namespace qrv
