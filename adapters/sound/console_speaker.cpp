/*
 * Accepts only a descriptor that is a virtual console and passes a trial ioctl, then wraps it
 * without taking ownership.
 */
#include "sound/console_speaker.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "sound/device_speaker.h"

namespace qrv {

std::unique_ptr<SwitchedSpeaker> open_console_speaker(int fd) {
  struct stat status = {};
  constexpr unsigned virtual_console_major = 4;
  // Minor 0 is the current-console alias and 64 upward are serial ports, so tty1 to tty63 pass.
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode) || major(status.st_rdev) != virtual_console_major ||
      minor(status.st_rdev) == 0 || minor(status.st_rdev) >= 64)
    return nullptr;
  if (ioctl(fd, KIOCSOUND, 0) != 0) return nullptr;  // not ours to sound
  return std::make_unique<DeviceSpeaker>(fd, SpeakerDevice::console, false);
}

}  // namespace qrv
