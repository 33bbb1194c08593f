// A tune on a switched speaker, kept to its schedule by the clock: the call
// returns as the second note's sound ends, and the rest plays on in a
// thread of its own until it is done or the player is destroyed (in line,
// when the system has no thread to give).
#pragma once

#include <memory>
#include <thread>
#include <vector>

#include "device_interfaces/monotonic_clock.h"
#include "device_interfaces/tone_player.h"
#include "sound/switched_speaker.h"
#include "sound/tone_schedule.h"

namespace qrv {

class TimedTonePlayer final : public TonePlayer {
 public:
  TimedTonePlayer(std::unique_ptr<SwitchedSpeaker> speaker, MonotonicClock& clock)
      : speaker_(std::move(speaker)), clock_(clock) {}
  // Stops what still sounds; no thread outlives the player.
  ~TimedTonePlayer() override;

  void play(std::string_view notes) override;

 private:
  struct Switch {
    MonotonicClock::time_point at;
    int hertz;  // 0: off
  };
  // Performs `switches` in order; false when stopped before the end.
  bool perform(const std::vector<Switch>& switches, std::stop_token stop);
  void stop_tail();

  std::unique_ptr<SwitchedSpeaker> speaker_;
  MonotonicClock& clock_;
  std::jthread tail_;
};

}  // namespace qrv
