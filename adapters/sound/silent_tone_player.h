// No speaker at all: the tune keeps its pauses, with nothing to sound and
// so no thread to sound the rest.
#pragma once

#include "device_interfaces/monotonic_clock.h"
#include "device_interfaces/tone_player.h"

namespace qrv {

class SilentTonePlayer final : public TonePlayer {
 public:
  explicit SilentTonePlayer(MonotonicClock& clock) : clock_(clock) {}
  // Returns as the second note would end.
  void play(std::string_view notes) override;

 private:
  MonotonicClock& clock_;
};

}  // namespace qrv
