#include "tests/support/event_wait.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

namespace qrv::testing {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The time left until `deadline`, as poll takes it.
int left_until(steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Until `fd` is readable by `deadline`, a signal's interruption waited out.
bool readable_by(int fd, steady_clock::time_point deadline) {
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int count = poll(&ready, 1, left_until(deadline));
    if (count > 0) return true;
    if (count == 0 || errno != EINTR) return false;
  }
}

}  // namespace

bool await_readable(int fd, milliseconds limit) { return readable_by(fd, steady_clock::now() + limit); }

bool await_file(const std::filesystem::path& path, const std::function<bool()>& holds, milliseconds limit) {
  const auto deadline = steady_clock::now() + limit;
  const int changes = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  // Watched before the first look, so that no change after it is missed.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  if (changes < 0 ||
      inotify_add_watch(changes, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
    if (changes >= 0) close(changes);
    return false;
  }
  bool held = holds();
  while (!held && readable_by(changes, deadline)) {
    alignas(inotify_event) char events[4096];
    while (read(changes, events, sizeof events) > 0) {}
    held = holds();
  }
  close(changes);
  return held || holds();
}

bool await_file(const std::filesystem::path& path, milliseconds limit) {
  const auto exists = [&path] { return std::filesystem::exists(path); };
  return await_file(path, exists, limit);
}

bool await_line_in(const std::filesystem::path& path, milliseconds limit) {
  return await_file(
      path,
      [&path] {
        std::ifstream file(path);
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        return text.ends_with('\n');
      },
      limit);
}

bool await_end_of(pid_t pid, milliseconds limit) {
  // A pidfd is readable once its process has ended; none is given for a
  // process that is gone already.
  const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (process < 0) return errno == ESRCH;
  const bool ended = await_readable(process, limit);
  close(process);
  return ended;
}

}  // namespace qrv::testing
