// The machine's own speakers: the PC speaker's input device (pcspkr) and,
// failing that, the speaker of a Linux virtual console the run is on.
#pragma once

#include <memory>

#include "console/speaker.h"

namespace qrv {

// The PC speaker's event device, if there is one that opens.
std::unique_ptr<SwitchedSpeaker> open_pc_speaker();
// The console speaker (KIOCSOUND) through `fd`, if it is a virtual console
// the run may sound.
std::unique_ptr<SwitchedSpeaker> open_console_speaker(int fd);

}  // namespace qrv
