// A loaded machine for timing tests: busy processes pinned to one CPU,
// which the code under test is pinned to as well, so that it waits for the
// scheduler as it would beside other work.
#pragma once

#include <sys/types.h>

#include <vector>

namespace qrv::testing {

class BusyCpu {
 public:
  // `count` processes that spin on the CPU the calling thread runs on
  // until this is destroyed (or the test ends otherwise).
  explicit BusyCpu(int count);
  ~BusyCpu();
  BusyCpu(const BusyCpu&) = delete;
  BusyCpu& operator=(const BusyCpu&) = delete;

  int cpu() const { return cpu_; }
  // The calling thread on the busy CPU, or kept off it.
  void join() const;
  void keep_off() const;

 private:
  int cpu_ = -1;
  std::vector<pid_t> spinners_;
};

}  // namespace qrv::testing
