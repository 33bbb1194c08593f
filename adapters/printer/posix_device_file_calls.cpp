/*
 * Makes the printer device's system calls and hands failures back as plain values: the negated
 * errno from opening and writing, nullopt from the queries. The caller opens first, passes the
 * descriptor to the other calls and closes it itself; nothing is remembered between calls.
 */
#include "printer/posix_device_file_calls.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace qrv {

namespace {
// Linux's major numbers: /dev/lp0 is character device 6:0, /dev/usb/lp0 is 180:0.
constexpr unsigned parallel_printer_major = 6;
constexpr unsigned usb_printer_major = 180;
}  // namespace

int PosixDeviceFileCalls::open_device(const char* path) {
  // Appending, so that a plain file standing in for the printer collects
  // report after report instead of being overwritten from its start.
  const int fd = open(path, O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // Without O_CREAT a path that does not exist is -ENOENT, never a new file.
  return fd >= 0 ? fd : -errno;
}

long PosixDeviceFileCalls::write_some(int fd, const char* bytes, std::size_t size) {
  // The device is non-blocking: a full one gives -EAGAIN, and a write may take only part of
  // `size`, leaving the caller to send the rest.
  const ssize_t written = write(fd, bytes, size);
  return written >= 0 ? written : -errno;
}

void PosixDeviceFileCalls::close_device(int fd) { close(fd); }

PrinterDriver PosixDeviceFileCalls::driver_of(int fd) {
  struct stat status = {};
  // Majors are compared for character devices alone, since block devices number theirs separately.
  if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return PrinterDriver::other;
  if (major(status.st_rdev) == parallel_printer_major) return PrinterDriver::parallel;
  if (major(status.st_rdev) == usb_printer_major) return PrinterDriver::usb;
  return PrinterDriver::other;
}

std::optional<int> PosixDeviceFileCalls::flags_of(int fd) {
  const int flags = ioctl(fd, LPGETFLAGS);
  if (flags < 0) return std::nullopt;
  return flags;
}

void PosixDeviceFileCalls::set_abort_on_error(int fd, bool abort) { ioctl(fd, LPABORT, abort ? 1 : 0); }

std::optional<int> PosixDeviceFileCalls::status_of(int fd) {
  int status = 0;
  if (ioctl(fd, LPGETSTATUS, &status) != 0) return std::nullopt;
  return status;
}

void PosixDeviceFileCalls::wait_writable(int fd, std::chrono::milliseconds limit) {
  pollfd writable{fd, POLLOUT, 0};
  // A timeout has used up `limit` already; a ready device or a failed poll gets the pause below.
  const int ready = poll(&writable, 1, static_cast<int>(limit.count()));
  // Some drivers (lp) always poll writable: pause briefly instead of spinning.
  if (ready != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace qrv
