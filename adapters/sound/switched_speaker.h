// A speaker that is switched on at a pitch and off again.
#pragma once

namespace qrv {

class SwitchedSpeaker {
 public:
  virtual ~SwitchedSpeaker() = default;
  virtual void sound(int hertz) = 0;
  virtual void silence() = 0;
};

}  // namespace qrv
