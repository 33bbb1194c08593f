#include "tty/short_time_slices.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace qrv {

namespace {

// The kernel's struct sched_attr in its first form, which every kernel
// with sched_setattr takes; the C library has no declaration of it.
struct SchedulingAttributes {
  std::uint32_t size = sizeof(SchedulingAttributes);
  std::uint32_t policy = SCHED_OTHER;
  std::uint64_t flags = 0;
  std::int32_t nice = 0;
  std::uint32_t priority = 0;
  std::uint64_t runtime_ns = 0;  // for SCHED_OTHER, the time slice asked for
  std::uint64_t deadline_ns = 0;
  std::uint64_t period_ns = 0;
};

constexpr std::uint64_t short_slice_ns = 500'000;
// SCHED_FLAG_RESET_ON_FORK: what the thread starts from then on (a CUPS
// job's process, a thread) begins with the usual slices. The kernel would
// also reset a niceness below 0 there, so a thread with one passes its
// slices on as before.
constexpr std::uint64_t slices_not_passed_on = 0x01;

}  // namespace

void ask_for_short_time_slices() {
  if (sched_getscheduler(0) != SCHED_OTHER) return;
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  if (errno != 0) return;
  SchedulingAttributes attributes;
  attributes.nice = nice;
  attributes.runtime_ns = short_slice_ns;
  if (nice >= 0) attributes.flags = slices_not_passed_on;
  syscall(SYS_sched_setattr, 0, &attributes, 0);  // refused or ignored: the slices stay as they were
}

}  // namespace qrv
