// The PC speaker's input device (pcspkr).
#pragma once

#include <memory>

#include "sound/switched_speaker.h"

namespace qrv {

// The PC speaker's event device, if there is one that opens.
std::unique_ptr<SwitchedSpeaker> open_pc_speaker();

}  // namespace qrv
