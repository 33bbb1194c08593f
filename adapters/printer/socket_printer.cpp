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

// TCP_INFO's states of a connection ended (TCP_CLOSE: both sides closed
// and acknowledged, or reset) and of one whose other side has closed and
// this one not yet (TCP_CLOSE_WAIT): names netinet/tcp.h has but cannot be
// included beside linux/tcp.h.
constexpr std::uint8_t closed_state = 7;
constexpr std::uint8_t close_wait_state = 8;

// How long the printer's FIN is given to end the connection, for a reset
// that follows it to show: a printer's kernel answers a close with bytes
// unread with a reset within milliseconds.
constexpr auto reset_wait = std::chrono::milliseconds(250);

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

bool SocketPrinter::take_answer(bool& printer_closed) {
  char answer[512];  // the printer's status text, if it sends any
  const ssize_t count = recv(fd_, answer, sizeof answer, MSG_DONTWAIT);
  if (count > 0) return true;
  if (count == 0) printer_closed = true;
  else if (errno != EAGAIN && errno != EINTR) throw PrinterFault{PrinterCause::io_error};
  return false;
}

std::optional<tcp_info> SocketPrinter::connection_info() const {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
      length < offsetof(tcp_info, tcpi_notsent_bytes) + sizeof info.tcpi_notsent_bytes)
    return std::nullopt;
  return info;
}

std::optional<std::uint64_t> SocketPrinter::bytes_acknowledged() const {
  const auto info = connection_info();
  return info ? std::optional<std::uint64_t>(info->tcpi_bytes_acked) : std::nullopt;
}

bool SocketPrinter::every_byte_sent() const {
  const auto info = connection_info();
  return !info || info->tcpi_bytes_acked >= bytes_sent_ || info->tcpi_notsent_bytes == 0;
}

bool SocketPrinter::connection_reset() const {
  int error = 0;
  socklen_t length = sizeof error;
  return getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0;
}

bool SocketPrinter::ended_without_reset() const {
  const auto until = clock_.now() + reset_wait;
  for (auto step = first_wait_step;; step = std::min(step * 2, last_wait_step)) {
    if (connection_reset()) return false;
    const auto info = connection_info();
    if (!info) return true;  // the kernel does not say more than that
    if (info->tcpi_state == closed_state) return true;
    if (clock_.now() >= until) return false;
    poll(nullptr, 0, static_cast<int>(step.count()));
  }
}

bool SocketPrinter::printer_closed_its_side() const {
  const auto info = connection_info();
  return info && info->tcpi_state == close_wait_state;
}

void SocketPrinter::wait_for_orderly_close(bool closed_first) {
  PrinterWait wait(timeout_, clock_, end_requests_);
  wait.end_by(clock_.now() + whole_wait_in_timeouts * timeout_);
  auto step = first_wait_step;
  std::optional<std::uint64_t> acknowledged = bytes_acknowledged();
  for (bool printer_closed = false;;) {
    const bool answered = !printer_closed && take_answer(printer_closed);
    // A reset the printer's FIN came before is no less a reset.
    if (connection_reset()) throw PrinterFault{PrinterCause::io_error};
    const auto now_acknowledged = bytes_acknowledged();
    if (printer_closed && (!now_acknowledged || *now_acknowledged >= bytes_sent_)) {
      // A close that came before the report's end says nothing of it.
      if (closed_first || !ended_without_reset()) throw PrinterFault{PrinterCause::io_error};
      return;
    }
    if (answered || now_acknowledged != acknowledged) {
      wait.progressed();
      step = first_wait_step;
    }
    if (report_taken_ && now_acknowledged && now_acknowledged != acknowledged)
      report_taken_(std::min(*now_acknowledged, bytes_sent_), bytes_sent_);
    acknowledged = now_acknowledged;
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
  const bool closed_first = printer_closed_its_side();
  shutdown(fd_, SHUT_WR);
  try {
    wait_for_orderly_close(closed_first);
  } catch (const PrinterFault&) {
    may_have_printed_ = every_byte_sent();
    throw;
  } catch (const PrinterStopped&) {
    may_have_printed_ = every_byte_sent();
    throw;
  }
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
