#include "printer/socket_printer.h"

#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "printer/name_lookup.h"
#include "printer/printer_errors.h"

namespace qrv {

namespace {

constexpr int wait_step_ms = 100;

// What a failed connection means: the printer is not there (refused, no
// route), or it does not answer.
PrinterCause cause_of_connect_error(int error) {
  switch (error) {
    case ETIMEDOUT: return PrinterCause::not_ready;
    case EACCES:
    case EPERM: return PrinterCause::permission_denied;
    default: return PrinterCause::unavailable;
  }
}

}  // namespace

void SocketPrinter::wait_for(short events) {
  pollfd ready{fd_, events, 0};
  poll(&ready, 1, wait_step_ms);
}

int SocketPrinter::connect_to(const addrinfo& address, PrinterWait& wait) {
  fd_ = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
  if (fd_ < 0) return -errno;
  if (connect(fd_, address.ai_addr, address.ai_addrlen) == 0) return fd_;
  if (errno != EINPROGRESS) return -errno;
  for (;;) {
    wait.check();
    pollfd ready{fd_, POLLOUT, 0};
    if (poll(&ready, 1, wait_step_ms) <= 0) continue;
    int error = 0;
    socklen_t length = sizeof error;
    getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
    return error == 0 ? fd_ : -error;
  }
}

void SocketPrinter::connect_to_printer() {
  PrinterWait wait(timeout_, clock_, end_requests_);
  const Addresses found = address_.host.empty() ? nullptr : look_up(address_.host, address_.port, wait);
  if (!found) throw PrinterFault{PrinterCause::unavailable};  // no such host
  // the name server answered
  wait.progressed();
  int error = ECONNREFUSED;
  try {
    for (const addrinfo* address = found.get(); address != nullptr; address = address->ai_next) {
      const int connected = connect_to(*address, wait);
      if (connected >= 0) break;
      error = -connected;
      close();
    }
  } catch (...) {
    close();
    throw;
  }
  if (fd_ < 0) throw PrinterFault{cause_of_connect_error(error)};
}

void SocketPrinter::write(std::string_view bytes) {
  if (fd_ < 0) connect_to_printer();
  PrinterWait wait(timeout_, clock_, end_requests_);
  while (!bytes.empty()) {
    const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      sent_ = true;
      wait.progressed();
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN) {
      // Gone after bytes went out: part of the report may be on paper.
      throw PrinterFault{sent_ ? PrinterCause::io_error : cause_of_connect_error(errno)};
    }
    wait.check();
    wait_for(POLLOUT);
  }
}

int SocketPrinter::unacknowledged_bytes() const {
  int queued = 0;
  if (ioctl(fd_, SIOCOUTQ, &queued) != 0) throw PrinterFault{PrinterCause::io_error};
  return queued;
}

bool SocketPrinter::take_answer(bool& printer_closed) {
  char answer[512];  // the printer's status text, if it sends any
  const ssize_t count = recv(fd_, answer, sizeof answer, MSG_DONTWAIT);
  if (count > 0) return true;
  if (count == 0) printer_closed = true;
  else if (errno != EAGAIN && errno != EINTR) throw PrinterFault{PrinterCause::io_error};
  return false;
}

void SocketPrinter::end_report() {
  if (fd_ < 0) return;
  PrinterWait wait(timeout_, clock_, end_requests_);
  bool printer_closed = false;
  for (int queued = unacknowledged_bytes(); queued > 0;) {
    const bool answered = !printer_closed && take_answer(printer_closed);
    const int still_queued = unacknowledged_bytes();
    if (answered || still_queued < queued) wait.progressed();
    queued = still_queued;
    if (queued == 0) break;
    wait.check();
    if (answered) continue;
    if (printer_closed) poll(nullptr, 0, wait_step_ms);  // nothing more to read: only the acknowledgements count
    else wait_for(POLLIN);
  }
  shutdown(fd_, SHUT_WR);
  close();
}

void SocketPrinter::close() {
  if (fd_ < 0) return;
  // Bytes the printer has not taken are thrown away, not sent after the
  // run has kept the report: it must not print once more later.
  int queued = 0;
  if (ioctl(fd_, SIOCOUTQ, &queued) == 0 && queued > 0) {
    const linger abort{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  }
  ::close(fd_);
  fd_ = -1;
  sent_ = false;
}

}  // namespace qrv
