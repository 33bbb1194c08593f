/*
 * Switches a speaker by console ioctl or by input event, through one function shared by normal
 * calls and the signal cleanup, which finds its device in file-level variables.
 */
#include "sound/device_speaker.h"

#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "signals/run_signals.h"

namespace qrv {

namespace {

// The sounding device, for silencing it from a signal handler.
volatile int sounding_fd = -1;
volatile SpeakerDevice sounding_kind = SpeakerDevice::pc_speaker_input;

void set_tone(int fd, SpeakerDevice kind, int hertz) {
  if (kind == SpeakerDevice::console) {
    // KIOCSOUND takes a period in ticks of the 1193182 Hz PC timer, not a pitch: 1760 Hz gives
    // 677.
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
  if (sounding_fd >= 0) set_tone(sounding_fd, sounding_kind, 0);
}

}  // namespace

DeviceSpeaker::DeviceSpeaker(int fd, SpeakerDevice kind, bool owns_fd) : fd_(fd), kind_(kind), owns_fd_(owns_fd) {
  sounding_fd = fd;
  sounding_kind = kind;
  set_signal_cleanup(CleanupSlot::speaker, silence_from_signal);
}

DeviceSpeaker::~DeviceSpeaker() {
  silence();
  // The cleanup is removed before the descriptor is closed, so the handler is not left with a
  // closed or reused number.
  set_signal_cleanup(CleanupSlot::speaker, nullptr);
  sounding_fd = -1;
  if (owns_fd_) close(fd_);
}

void DeviceSpeaker::sound(int hertz) { set_tone(fd_, kind_, hertz); }

void DeviceSpeaker::silence() { set_tone(fd_, kind_, 0); }

}  // namespace qrv
