/*
 * Makes no sound, but waits as long as the tune's blocking part.
 */
#include "console/silent_tones.h"

#include <thread>

#include "console/tone_schedule.h"

namespace qrv {

void SilentTones::play(std::string_view notes) {
  std::this_thread::sleep_for(blocking_part(parse_tune(notes)));
}

}  // namespace qrv
