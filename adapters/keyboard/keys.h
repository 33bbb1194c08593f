// Keys of the line editor.
#pragma once

namespace qrv {

enum class KeyKind {
  character,  // a PC-set character
  refused,    // a character the PC set lacks
  enter,
  backspace,
  del,
  left,
  right,
  home,
  end,
  insert,
  escape,
  tab,
  break_key,
  suspend,  // Ctrl-Z
  inert,    // a key that edits nothing: Up, Down, a function key, one no terminal's entry names
  pause,    // the Linux console's Pause, which is Ctrl-Break with Ctrl held
};

struct Key {
  KeyKind kind;
  char character = 0;
  bool operator==(const Key&) const = default;
};

}  // namespace qrv
