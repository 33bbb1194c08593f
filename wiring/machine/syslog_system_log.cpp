#include "machine/syslog_system_log.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qrv {

namespace {

constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A socket of `type` connected to the log at `path`, not blocking; -1 with
// errno set when there is none (a stream socket's connect that would wait
// fails too: on a Unix socket it never completes later).
int connect_to_log(const std::string& path, int type) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

// Sends `bytes` whole, waiting for the socket to take them until
// `deadline`; a datagram goes in one piece or not at all.
void send_until(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno != EAGAIN && errno != EINTR) return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd writable{fd, POLLOUT, 0};
    poll(&writable, 1, static_cast<int>(left.count()));  // a signal ends it early: the loop looks again
  }
}

}  // namespace

std::string syslog_record(const LocalTime& time, int pid, std::string_view line) {
  char head[64];
  std::snprintf(head, sizeof head, "<%d>%s %2d %02d:%02d:%02d qrv100[%d]: ", LOG_LPR | LOG_ERR, months[time.month - 1],
                time.day, time.hour, time.minute, time.second, pid);
  return head + std::string(line);
}

void SyslogSystemLog::note_failure(std::string_view line) {
  const auto deadline = std::chrono::steady_clock::now() + send_bound;
  const std::string record = syslog_record(clock_.now(), getpid(), line);
  int fd = connect_to_log(socket_path_, SOCK_DGRAM);
  if (fd >= 0) {
    send_until(fd, record, deadline);
  } else if (errno == EPROTOTYPE) {
    // A log that reads a stream: each record ends with a NUL, as syslog(3)
    // ends it there.
    fd = connect_to_log(socket_path_, SOCK_STREAM);
    if (fd >= 0) send_until(fd, std::string_view(record.c_str(), record.size() + 1), deadline);
  }
  if (fd >= 0) close(fd);
}

}  // namespace qrv
