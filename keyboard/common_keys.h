// What terminals' keys send whatever their entries say: a control byte
// alone, ECMA-48's control sequences as xterm (in normal and application
// mode), rxvt, the Linux console, tmux and screen send them, and xterm's
// Home and End in its VT52 mode.
#pragma once

#include <optional>
#include <string_view>

#include "keyboard/keys.h"

namespace qrv {

// What the bytes of a sequence begun are so far.
struct KeyReading {
  bool may_go_on = false;  // a longer sequence starts with them
  bool whole = false;      // they are a key's whole sequence
  std::optional<Key> key;  // that key; none for a control byte of no key, or a mouse report
};

// `sequence` starts with a control byte. ESC [ P is the Pause key where
// `csi_p_is_pause`, else a key that edits nothing.
KeyReading read_common_key(std::string_view sequence, bool csi_p_is_pause);

}  // namespace qrv
