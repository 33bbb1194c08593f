// The short time slices the run's thread asks for, and what it starts
// afterwards.
#include "tty/short_time_slices.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace qrv::testing {
namespace {

// The time slice the calling thread runs with (ns), as the scheduler
// shows it; 0 where it does not. System calls and string functions only:
// it runs in forked processes of a test program that may have threads.
long long own_time_slice_ns() {
  char text[16384];
  const int fd = open("/proc/thread-self/sched", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t length = 0;
  for (ssize_t got; length < sizeof text - 1 && (got = read(fd, text + length, sizeof text - 1 - length)) > 0;)
    length += static_cast<std::size_t>(got);
  close(fd);
  text[length] = '\0';
  const char* field = std::strstr(text, "se.slice");
  const char* value = field == nullptr ? nullptr : std::strchr(field, ':');
  return value == nullptr ? 0 : std::strtoll(value + 1, nullptr, 10);
}

// A CUPS job's process, forked by the run's thread, loads libcups before
// the report can go out: it runs with the usual slices, not the short
// ones the keyboard's thread asked for.
TEST(ShortTimeSlices, AreNotPassedOnToAProcessStartedAfterThem) {
  // A niceness below 0 would be reset with them: there they are passed on.
  if (getpriority(PRIO_PROCESS, 0) < 0) GTEST_SKIP() << "the test runs with a niceness below 0";
  int slices[2];
  ASSERT_EQ(pipe(slices), 0);
  const pid_t asking = fork();
  ASSERT_GE(asking, 0);
  if (asking == 0) {
    const auto report = [&] {
      const long long slice = own_time_slice_ns();
      return write(slices[1], &slice, sizeof slice) == static_cast<ssize_t>(sizeof slice);
    };
    ask_for_short_time_slices();
    if (!report()) _exit(1);
    const pid_t started = fork();
    if (started == 0) _exit(report() ? 0 : 1);
    int status = 1;
    _exit(started > 0 && waitpid(started, &status, 0) == started && status == 0 ? 0 : 1);
  }
  close(slices[1]);
  int status = 1;
  ASSERT_EQ(waitpid(asking, &status, 0), asking);
  ASSERT_EQ(status, 0);
  long long asked = 0;
  long long started = 0;
  ASSERT_EQ(read(slices[0], &asked, sizeof asked), static_cast<ssize_t>(sizeof asked));
  ASSERT_EQ(read(slices[0], &started, sizeof started), static_cast<ssize_t>(sizeof started));
  close(slices[0]);
  if (asked != 500'000) GTEST_SKIP() << "this kernel gives a thread no time slice of its own";
  EXPECT_GT(started, asked);
}

}  // namespace
}  // namespace qrv::testing
