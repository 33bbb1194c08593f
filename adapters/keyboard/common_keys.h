// What terminals' keys send whatever their entries say: a control byte
// alone, ECMA-48's control sequences as xterm (in normal and application
// mode), rxvt, the Linux console, tmux and screen send them, and the keypad
// in application mode (ESC O, and ESC ? in VT52 mode). Strings a terminal
// sends of its own (DCS, OSC, APC, PM, SOS: answers to questions the
// program never asks) are read to their terminator and are no key. The
// forms only some terminals send are their quirks, which the key rules
// hold.
#pragma once

#include <optional>
#include <string_view>

#include "keyboard/keys.h"

namespace qrv {

// What the bytes of a sequence begun are so far.
struct KeyReading {
  bool may_go_on = false;  // a longer sequence starts with them
  bool whole = false;      // they are a key's whole sequence
  std::optional<Key> key;  // that key; none for a mouse report or a terminal's string
};

// `sequence` starts with a control byte.
KeyReading read_common_key(std::string_view sequence);

// ESC and the letter that starts a terminal's string (DCS, OSC, APC, PM,
// SOS), and maybe some of the string.
bool starts_terminal_string(std::string_view sequence);

// A keypad key's application form (ESC O or ESC ? and its letter), which is
// read as the key's label whatever name an entry gives it.
bool is_keypad_form(std::string_view sequence);

}  // namespace qrv
