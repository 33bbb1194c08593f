/*
 * Keeps one CPU busy with forked children that pin themselves to it and spin until killed. The
 * constructor takes the CPU it is running on; join and keep_off then move the calling thread onto
 * or off it.
 */
#include "tests/support/busy_cpu.h"

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qrv::testing {

namespace {

void pin(const cpu_set_t& set) { sched_setaffinity(0, sizeof set, &set); }

cpu_set_t only(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  return set;
}

}  // namespace

BusyCpu::BusyCpu(int count) {
  cpu_ = sched_getcpu();
  if (cpu_ < 0) return;
  for (int spinner = 0; spinner < count; ++spinner) {
    const pid_t child = fork();
    if (child == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      pin(only(cpu_));
      const volatile bool spinning = true;
      while (spinning) {}
    }
    if (child > 0) spinners_.push_back(child);
  }
}

BusyCpu::~BusyCpu() {
  for (const pid_t child : spinners_) kill(child, SIGKILL);
  for (const pid_t child : spinners_) waitpid(child, nullptr, 0);
}

void BusyCpu::join() const {
  if (cpu_ >= 0) pin(only(cpu_));
}

void BusyCpu::keep_off() const {
  cpu_set_t allowed;
  // With a single CPU allowed, clearing it would leave an empty mask, which sched_setaffinity
  // refuses.
  if (cpu_ < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return;
  CPU_CLR(cpu_, &allowed);
  pin(allowed);
}

}  // namespace qrv::testing
