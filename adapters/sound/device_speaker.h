// A speaker device switched by the kernel: the PC speaker's input device or
// a virtual console's speaker. Silenced also when a signal ends the run.
#pragma once

#include "sound/switched_speaker.h"

namespace qrv {

enum class SpeakerDevice { pc_speaker_input, console };

class DeviceSpeaker final : public SwitchedSpeaker {
 public:
  // With `owns_fd`, the speaker closes `fd` when it goes.
  DeviceSpeaker(int fd, SpeakerDevice kind, bool owns_fd);
  ~DeviceSpeaker() override;
  DeviceSpeaker(const DeviceSpeaker&) = delete;
  DeviceSpeaker& operator=(const DeviceSpeaker&) = delete;

  void sound(int hertz) override;
  void silence() override;

 private:
  int fd_;
  SpeakerDevice kind_;
  bool owns_fd_;
};

}  // namespace qrv
