/*
 * Asks the kernel about a descriptor, its termios settings for the speed and its device number for
 * the kind of terminal, and changes nothing on the line.
 */
#include "tty/terminal_line.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

#include <utility>

namespace qrv {

std::optional<int> line_speed(int fd) {
  termios modes{};
  if (fd < 0 || tcgetattr(fd, &modes) != 0) return std::nullopt;
  static constexpr std::pair<speed_t, int> speeds[] = {
      {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
      {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
      {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
      {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};
  // A speed_t is a code that need not equal the baud rate, so the table translates it: B9600 gives
  // 9600, while B0 has no row and gives nullopt.
  const speed_t speed = cfgetospeed(&modes);
  for (const auto& [code, baud] : speeds)
    if (code == speed) return baud;
  return std::nullopt;
}

bool keys_come_whole(int fd) {
  struct stat status = {};
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  const unsigned int major_number = major(status.st_rdev);
  const unsigned int minor_number = minor(status.st_rdev);
  constexpr unsigned int pty_slaves_first = 136, pty_slaves_last = 143, virtual_consoles = 4;
  // Major 4 is shared with serial ports, so the minor decides: 4:1 passes, 4:64 does not.
  return (major_number >= pty_slaves_first && major_number <= pty_slaves_last) ||
         (major_number == virtual_consoles && minor_number < 64);  // tty0-tty63; ttyS0 and on follow
}

}  // namespace qrv
