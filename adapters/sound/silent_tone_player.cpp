/*
 * Parses the tune only for its timing, so an unsupported note throws here too.
 */
#include "sound/silent_tone_player.h"

#include "sound/tone_schedule.h"

namespace qrv {

void SilentTonePlayer::play(std::string_view notes) {
  const auto tune = parse_tune(notes);
  clock_.wait_until(clock_.now() + blocking_part(tune), std::stop_token{});
}

}  // namespace qrv
