// Time that only moves forward, for pauses and timeouts: the notes'
// schedule, a lone Esc, a printer that takes nothing. Tests give one that
// needs no waiting.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace qrv {

class MonotonicClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~MonotonicClock() = default;
  virtual time_point now() = 0;
  // Waits until `deadline`; false when a stop was requested first.
  virtual bool wait_until(time_point deadline, std::stop_token stop) = 0;
};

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
