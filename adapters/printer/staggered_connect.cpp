#include "printer/staggered_connect.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace qrv {

namespace {

constexpr auto attempt_delay = std::chrono::milliseconds(250);
constexpr auto longest_poll = std::chrono::milliseconds(100);

// The attempts under way; those still open when it goes are closed.
class Attempts {
 public:
  Attempts() = default;
  Attempts(const Attempts&) = delete;
  Attempts& operator=(const Attempts&) = delete;
  ~Attempts() {
    for (const pollfd& attempt : pending_) ::close(attempt.fd);
  }

  // Starts connecting to `address`: the socket when it connected at once,
  // else -1 (the attempt under way, or failed with `last_error` set).
  int start(const addrinfo& address) {
    const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0) return fail(errno);
    if (connect(fd, address.ai_addr, address.ai_addrlen) == 0) return fd;
    if (errno != EINPROGRESS) {
      const int error = errno;
      ::close(fd);
      return fail(error);
    }
    pending_.push_back(pollfd{fd, POLLOUT, 0});
    return -1;
  }

  bool empty() const { return pending_.empty(); }

  // Waits up to `limit` for an attempt to end: the socket of one that
  // connected, else -1 (those that failed are closed, `failed` says whether
  // any did).
  int wait(std::chrono::milliseconds limit, bool& failed) {
    failed = false;
    if (poll(pending_.data(), pending_.size(), static_cast<int>(limit.count())) <= 0) return -1;
    for (auto attempt = pending_.begin(); attempt != pending_.end();) {
      if (attempt->revents == 0) {
        ++attempt;
        continue;
      }
      int error = 0;
      socklen_t length = sizeof error;
      getsockopt(attempt->fd, SOL_SOCKET, SO_ERROR, &error, &length);
      if (error == 0) {
        const int connected = attempt->fd;
        pending_.erase(attempt);
        return connected;
      }
      ::close(attempt->fd);
      attempt = pending_.erase(attempt);
      fail(error);
      failed = true;
    }
    return -1;
  }

  int last_error = ECONNREFUSED;

 private:
  int fail(int error) {
    last_error = error;
    return -1;
  }

  std::vector<pollfd> pending_;
};

}  // namespace

int connect_staggered(const addrinfo* addresses, PrinterWait& wait, MonotonicClock& clock) {
  Attempts attempts;
  const addrinfo* next = addresses;
  auto next_start = clock.now();
  for (;;) {
    if (next != nullptr && (attempts.empty() || clock.now() >= next_start)) {
      const int connected = attempts.start(*next);
      if (connected >= 0) return connected;
      next = next->ai_next;
      next_start = clock.now() + attempt_delay;
      continue;
    }
    if (attempts.empty()) return -attempts.last_error;
    wait.check();
    auto limit = longest_poll;
    if (next != nullptr)
      limit = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(next_start - clock.now()),
                         std::chrono::milliseconds(0), longest_poll);
    bool failed = false;
    const int connected = attempts.wait(limit, failed);
    if (connected >= 0) return connected;
    if (failed) next_start = clock.now();  // the next address at once
  }
}

}  // namespace qrv
