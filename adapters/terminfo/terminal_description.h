// What the terminal can do, from its terminfo entry: whether the screens
// can be drawn in place, the strings they are drawn with, and what its keys
// send. The drawing itself stays the renderer's.
#pragma once

#include "keyboard/key_decoder.h"
#include "screen/control_strings.h"
#include "screen/terminal_renderer.h"
#include "terminfo/terminal_quirks.h"

namespace qrv {

struct TerminalDescription {
  // The strings the screens are drawn with. Without a way to put the cursor
  // anywhere (cup) they go out as plain text, as to a file.
  ControlStrings strings;
  // Erases fill with the current background colour (bce).
  bool erases_in_color = false;
  // Writing the bottom right cell scrolls the terminal (am without xenl).
  bool scrolls_at_last_cell = false;
  // It paces the output with XON and XOFF (xon): padding is not sent.
  bool flow_control = false;
  // Its cursor is drawn in its foreground colour unless it is given one.
  bool cursor_in_foreground_color = false;
  // What its keys send; without an entry, the forms its quirks say any
  // terminal may send.
  KeyRules keys{.entry_keys = {}, .forms_beside_entry = quirks_of(TerminalIdentity{}).keys};
};

// How the screens are drawn on the terminal: the strings, the palette its
// colours allow, how it erases and wraps.
DrawingRules drawing_rules(const TerminalDescription& description);

// The entry for `term` read here and now, its padding for the speed of the
// terminal on `line` (a descriptor; -1: none). A terminal not named, or
// one without an entry in the terminfo database, is one that can do none
// of it.
TerminalDescription read_terminal_description(const char* term, int line = -1);

}  // namespace qrv
