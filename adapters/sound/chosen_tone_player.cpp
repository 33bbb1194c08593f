/*
 * Puts off probing until the first tune and keeps the player it finds, so later tunes skip the
 * probing and a device that appears afterwards is not picked up.
 */
#include "sound/chosen_tone_player.h"

#include "sound/console_speaker.h"
#include "sound/pc_speaker.h"
#include "sound/silent_tone_player.h"
#include "sound/timed_tone_player.h"
#ifdef QRV_HAVE_ALSA
#include "sound/alsa_tone_player.h"
#endif

namespace qrv {

std::unique_ptr<TonePlayer> ChosenTonePlayer::choose() {
  if (auto speaker = open_pc_speaker()) return std::make_unique<TimedTonePlayer>(std::move(speaker), clock_);
  if (auto speaker = open_console_speaker(console_fd_))
    return std::make_unique<TimedTonePlayer>(std::move(speaker), clock_);
#ifdef QRV_HAVE_ALSA
  if (auto pcm = AlsaPcm::open_within("default", std::chrono::milliseconds(500)))
    return std::make_unique<AlsaTonePlayer>(std::move(pcm), clock_);
#endif
  // The fallback needs no device, so there is always a player and play can use it unchecked.
  return std::make_unique<SilentTonePlayer>(clock_);
}

void ChosenTonePlayer::play(std::string_view notes) {
  if (!player_) player_ = choose();
  player_->play(notes);
}

}  // namespace qrv
