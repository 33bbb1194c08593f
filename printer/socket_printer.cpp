#include "printer/socket_printer.h"

#include <linux/sockios.h>
#include <linux/tcp.h>  // tcp_info as the kernel has it, bytes_acked included
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "printer/name_lookup.h"
#include "printer/printer_errors.h"
#include "printer/staggered_connect.h"

namespace qrv {

namespace {

// The waits for the printer's acknowledgements start short, so that a
// printer that has taken the report is known to within a millisecond or
// two, and grow to a tenth of a second for one that takes its time.
constexpr auto first_wait_step = std::chrono::milliseconds(1);
constexpr auto last_wait_step = std::chrono::milliseconds(100);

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

void SocketPrinter::wait_for(short events, std::chrono::milliseconds limit) {
  pollfd ready{fd_, events, 0};
  poll(&ready, 1, static_cast<int>(limit.count()));
}

void SocketPrinter::connect_to_printer() {
  may_have_printed_ = false;
  PrinterWait wait(timeout_, clock_, end_requests_);
  const Addresses found = address_.host.empty() ? nullptr : look_up(address_.host, address_.port, wait);
  if (!found) throw PrinterFault{PrinterCause::unavailable};  // no such host
  // the name server answered
  wait.progressed();
  const int connected = connect_staggered(found.get(), wait, clock_);
  if (connected < 0) throw PrinterFault{cause_of_connect_error(-connected)};
  fd_ = connected;
}

void SocketPrinter::write(std::string_view bytes) {
  if (fd_ < 0) connect_to_printer();
  PrinterWait wait(timeout_, clock_, end_requests_);
  while (!bytes.empty()) {
    const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      bytes_sent_ += static_cast<std::uint64_t>(sent);
      wait.progressed();
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN) {
      // Gone after bytes went out: part of the report may be on paper.
      throw PrinterFault{bytes_sent_ > 0 ? PrinterCause::io_error : cause_of_connect_error(errno)};
    }
    wait.check();
    wait_for(POLLOUT, last_wait_step);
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

SocketPrinter::Delivery SocketPrinter::delivery() const {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
      length < offsetof(tcp_info, tcpi_notsent_bytes) + sizeof info.tcpi_notsent_bytes)
    return Delivery::unknown;
  if (info.tcpi_bytes_acked >= bytes_sent_) return Delivery::every_byte;
  // Bytes never sent cannot have reached the printer; those sent but not
  // acknowledged may have.
  return info.tcpi_notsent_bytes == 0 ? Delivery::unknown : Delivery::not_every_byte;
}

void SocketPrinter::wait_for_acknowledgements() {
  PrinterWait wait(timeout_, clock_, end_requests_);
  bool printer_closed = false;
  auto step = first_wait_step;
  for (int queued = unacknowledged_bytes(); queued > 0;) {
    const bool answered = !printer_closed && take_answer(printer_closed);
    const int still_queued = unacknowledged_bytes();
    if (answered || still_queued < queued) {
      wait.progressed();
      step = first_wait_step;
    }
    queued = still_queued;
    if (queued == 0) break;
    wait.check();
    if (answered) continue;
    // Nothing more to read once the printer closed its side: only the
    // acknowledgements count.
    if (printer_closed) poll(nullptr, 0, static_cast<int>(step.count()));
    else wait_for(POLLIN, step);
    step = std::min(step * 2, last_wait_step);
  }
}

void SocketPrinter::end_report() {
  if (fd_ < 0) return;
  try {
    wait_for_acknowledgements();
  } catch (const PrinterFault& fault) {
    // A reset once every byte is acknowledged is the printer's way of
    // ending the job; with bytes sent and not acknowledged, nobody can say
    // whether it has them.
    if (fault.cause != PrinterCause::io_error) throw;
    const Delivery delivered = delivery();
    if (delivered != Delivery::every_byte) {
      may_have_printed_ = delivered == Delivery::unknown;
      throw;
    }
  }
  shutdown(fd_, SHUT_WR);
  close();
}

std::string SocketPrinter::report_fate_note() const {
  if (!may_have_printed_) return {};
  return "The printer may have printed the whole report: check it before printing the saved report";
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
  bytes_sent_ = 0;
}

}  // namespace qrv
