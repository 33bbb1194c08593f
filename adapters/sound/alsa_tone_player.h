// The tune through the sound card (ALSA's default device) as a square wave,
// which sounds like the PC speaker, for machines that have no PC speaker.
// ALSA is loaded only to open the card, and let go as the notes end.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

#include "device_interfaces/monotonic_clock.h"
#include "device_interfaces/tone_player.h"
#include "sound/alsa_library.h"
#include "sound/tone_schedule.h"

namespace qrv {

// The tune's samples: 16-bit mono at `rate` frames a second.
std::vector<std::int16_t> square_wave(const std::vector<Tone>& tune, unsigned rate);

// An open playback device.
class AlsaPcm {
 public:
  // nullptr when the device does not open (no card, no permission); ALSA's
  // own messages are kept off the screen.
  static std::unique_ptr<AlsaPcm> open(const char* device);
  // The same, but nullptr when the device has not opened within `limit`: a
  // card that is busy, or a configuration whose output blocks (a FIFO), is
  // no card. The open left waiting finishes on its own, or with the process.
  static std::unique_ptr<AlsaPcm> open_within(const char* device, std::chrono::milliseconds limit);
  ~AlsaPcm();
  AlsaPcm(const AlsaPcm&) = delete;
  AlsaPcm& operator=(const AlsaPcm&) = delete;

  unsigned rate() const { return rate_; }
  // Plays `samples` to their end, or until a stop is requested (then what
  // is still queued is dropped).
  void play(const std::vector<std::int16_t>& samples, std::stop_token stop);

 private:
  AlsaPcm(std::shared_ptr<const AlsaLibrary> alsa, void* pcm, unsigned rate)
      : alsa_(std::move(alsa)), pcm_(pcm), rate_(rate) {}
  std::shared_ptr<const AlsaLibrary> alsa_;
  void* pcm_;
  unsigned rate_;
};

class AlsaTonePlayer final : public TonePlayer {
 public:
  AlsaTonePlayer(std::unique_ptr<AlsaPcm> pcm, MonotonicClock& clock) : pcm_(std::move(pcm)), clock_(clock) {}
  ~AlsaTonePlayer() override;

  void play(std::string_view notes) override;

 private:
  std::unique_ptr<AlsaPcm> pcm_;
  MonotonicClock& clock_;
  std::jthread stream_;
};

}  // namespace qrv
