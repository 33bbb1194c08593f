// The machine's monotonic clock; a wait on it ends early when stopped.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "device_interfaces/monotonic_clock.h"

namespace qrv {

class SteadyClock final : public MonotonicClock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  bool wait_until(time_point deadline, std::stop_token stop) override {
    if (!stop.stop_possible()) {  // nobody can stop it: a plain sleep
      std::this_thread::sleep_until(deadline);
      return true;
    }
    std::unique_lock lock(mutex_);
    return !wake_.wait_until(lock, stop, deadline, [] { return false; }) && !stop.stop_requested();
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any wake_;
};

}  // namespace qrv
