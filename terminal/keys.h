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
};

struct Key {
  KeyKind kind;
  char character = 0;
  bool operator==(const Key&) const = default;
};

}  // namespace qrv
