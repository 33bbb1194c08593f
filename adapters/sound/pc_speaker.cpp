/*
 * Looks for an input device that reports tone support, trying the usual path first and then
 * scanning the event devices, and hands its descriptor to a speaker that closes it.
 */
#include "sound/pc_speaker.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "sound/device_speaker.h"

namespace qrv {

namespace {

bool can_play_tones(int fd) {
  unsigned long sounds = 0;
  // The ioctl fills a bit mask of sound codes; SND_TONE is code 2, so the mask must contain 4.
  return ioctl(fd, EVIOCGBIT(EV_SND, sizeof sounds), &sounds) >= 0 && (sounds & (1UL << SND_TONE)) != 0;
}

int open_tone_device(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  if (can_play_tones(fd)) return fd;
  close(fd);
  return -1;
}

}  // namespace

std::unique_ptr<SwitchedSpeaker> open_pc_speaker() {
  int fd = open_tone_device("/dev/input/by-path/platform-pcspkr-event-spkr");
  if (fd < 0) {
    // Named otherwise on some machines: any event device that plays tones.
    if (DIR* devices = opendir("/dev/input")) {
      while (const dirent* entry = readdir(devices)) {
        // Searching backwards from position 0 is a prefix test: event3 passes, while mouse0 and
        // by-path are skipped.
        if (std::string(entry->d_name).rfind("event", 0) != 0) continue;
        fd = open_tone_device(std::string("/dev/input/") + entry->d_name);
        if (fd >= 0) break;
      }
      closedir(devices);
    }
  }
  if (fd < 0) return nullptr;
  return std::make_unique<DeviceSpeaker>(fd, SpeakerDevice::pc_speaker_input, true);
}

}  // namespace qrv
