// The tones on the best speaker this machine has, chosen when the first
// tune plays: the PC speaker, the console's speaker, the sound card, or
// silence with the same timing.
#pragma once

#include <memory>

#include "device_interfaces/monotonic_clock.h"
#include "device_interfaces/tone_player.h"

namespace qrv {

class ChosenTonePlayer final : public TonePlayer {
 public:
  // `console_fd`: the run's terminal, or -1.
  ChosenTonePlayer(int console_fd, MonotonicClock& clock) : console_fd_(console_fd), clock_(clock) {}
  void play(std::string_view notes) override;

 private:
  std::unique_ptr<TonePlayer> choose();

  int console_fd_;
  MonotonicClock& clock_;
  std::unique_ptr<TonePlayer> player_;
};

}  // namespace qrv
