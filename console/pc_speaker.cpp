/*
 * Sounds tones through either an input event device or a virtual console's KIOCSOUND. Both openers
 * check that the device can sound, then wrap it in a DeviceSpeaker, or return null. The speaker
 * also records its descriptor in globals, through which a signal cleanup can silence it, so only
 * one speaker should live at a time.
 */
#include "console/pc_speaker.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "console/signal_events.h"

namespace qrv {

namespace {

// The sounding device, for silencing it from a signal handler.
volatile int sounding_fd = -1;
volatile bool sounding_is_console = false;

// A hertz of 0 means silence. KIOCSOUND takes a period in ticks of the PC's 1193182 Hz timer, so
// 440 Hz becomes 1193182 / 440 = 2711; the event device takes the frequency itself.
void set_tone(int fd, bool console, int hertz) {
  if (console) {
    ioctl(fd, KIOCSOUND, hertz > 0 ? 1193182 / hertz : 0);
    return;
  }
  input_event event{};
  event.type = EV_SND;
  event.code = SND_TONE;
  event.value = hertz;
  [[maybe_unused]] const auto ignored = write(fd, &event, sizeof event);
}

void silence_from_signal() {
  if (sounding_fd >= 0) set_tone(sounding_fd, sounding_is_console, 0);
}

class DeviceSpeaker final : public SwitchedSpeaker {
 public:
  DeviceSpeaker(int fd, bool console, bool owns_fd) : fd_(fd), console_(console), owns_fd_(owns_fd) {
    // Both globals are set before the cleanup is registered, so it finds them filled in.
    sounding_fd = fd;
    sounding_is_console = console;
    set_signal_cleanup(CleanupSlot::speaker, silence_from_signal);
  }
  ~DeviceSpeaker() override {
    silence();
    // The cleanup is withdrawn before the descriptor is closed, so that a signal cannot write to a
    // closed or reused one.
    set_signal_cleanup(CleanupSlot::speaker, nullptr);
    sounding_fd = -1;
    if (owns_fd_) close(fd_);
  }
  DeviceSpeaker(const DeviceSpeaker&) = delete;
  DeviceSpeaker& operator=(const DeviceSpeaker&) = delete;

  void sound(int hertz) override { set_tone(fd_, console_, hertz); }
  void silence() override { set_tone(fd_, console_, 0); }

 private:
  int fd_;
  bool console_;
  // True for an event device opened here, false for a console descriptor, which stays the caller's
  // to close.
  bool owns_fd_;
};

bool can_play_tones(int fd) {
  unsigned long sounds = 0;
  // The ioctl fills a bit mask of the sounds the device supports; it fails on anything but an
  // event device.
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
        if (std::string(entry->d_name).rfind("event", 0) != 0) continue;
        fd = open_tone_device(std::string("/dev/input/") + entry->d_name);
        if (fd >= 0) break;
      }
      closedir(devices);
    }
  }
  // After a search without success, fd is still -1 from the last attempt.
  if (fd < 0) return nullptr;
  return std::make_unique<DeviceSpeaker>(fd, false, true);
}

std::unique_ptr<SwitchedSpeaker> open_console_speaker(int fd) {
  struct stat status {};
  constexpr unsigned virtual_console_major = 4;
  // Major 4 with minors 1 to 63 are tty1 to tty63; minor 0 is the current console's alias and 64
  // up are serial ports.
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode) ||
      major(status.st_rdev) != virtual_console_major || minor(status.st_rdev) == 0 ||
      minor(status.st_rdev) >= 64)
    return nullptr;
  if (ioctl(fd, KIOCSOUND, 0) != 0) return nullptr;  // not ours to sound
  return std::make_unique<DeviceSpeaker>(fd, true, false);
}

}  // namespace qrv
