// The speaker of the Linux virtual console the run is on.
#pragma once

#include <memory>

#include "sound/switched_speaker.h"

namespace qrv {

// The console speaker (KIOCSOUND) through `fd`, if it is a virtual console
// the run may sound.
std::unique_ptr<SwitchedSpeaker> open_console_speaker(int fd);

}  // namespace qrv
