// What the terminal's line is, for what depends on it: padding, and how far
// apart a key's bytes may come.
#pragma once

#include <optional>

namespace qrv {

// The line's speed in baud; nullopt where `fd` is no terminal, or a line
// of no set speed.
std::optional<int> line_speed(int fd);

// Whether a key's bytes come in one piece: on a pseudo-terminal, where the
// terminal emulator writes each key's string at once, and on the Linux
// console, whose keyboard the kernel reads. On a serial line they come a
// character at a time, and through a USB adapter in its packets.
bool keys_come_whole(int fd);

}  // namespace qrv
