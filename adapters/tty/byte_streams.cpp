/*
 * Reads and writes try the system call first and poll only after EAGAIN, so blocking and
 * non-blocking descriptors share one path.
 */
#include "tty/byte_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "device_interfaces/device_outcomes.h"

namespace qrv {

void wait_until_ready(int fd, short events) {
  pollfd ready{fd, events, 0};
  // The result goes unused: callers repeat their call whatever ended the wait.
  poll(&ready, 1, -1);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return false;
      wait_until_ready(fd, POLLOUT);  // left non-blocking by another program: its flags stay
      continue;
    }
    // A write may take only part: of 10 bytes with 4 written, 6 go round again.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void FdSink::write(std::string_view bytes) {
  if (!write_all(fd_, bytes)) throw DeviceFailure{device_io_error};
}

std::optional<std::size_t> FdSource::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(fd_, buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    // Not retried as in write_all, so the caller regains control after a signal.
    if (errno == EINTR) return std::nullopt;
    if (errno != EAGAIN) throw DeviceFailure{device_io_error};
    wait_until_ready(fd_, POLLIN);
  }
}

}  // namespace qrv
