#include "printer/cups_connection.h"

#include <cups/cups.h>

#include <cerrno>
#include <thread>

namespace qrv {

namespace {

constexpr auto attempt = std::chrono::seconds(1);

// A connection that failed for want of room (a server at its limit of
// clients) or of an answer, rather than for want of a server.
bool server_busy(int error) { return error == EAGAIN || error == ETIMEDOUT || error == EINPROGRESS; }

}  // namespace

CupsConnection::~CupsConnection() { close(); }

void CupsConnection::close() {
  if (http_ != nullptr) httpClose(http_);
  http_ = nullptr;
}

bool CupsConnection::open() {
  const auto started = clock_.now();
  for (;;) {
    errno = 0;
    const auto attempt_ms = static_cast<int>(std::chrono::milliseconds(attempt).count());
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, attempt_ms, nullptr);
    if (http_ != nullptr) {
      httpSetTimeout(http_, 1.0, &CupsConnection::keep_waiting, this);
      return true;
    }
    if (!server_busy(errno)) return false;
    if (honours_end_requests_ && end_requests_.waiting()) throw PrinterStopped{};
    if (clock_.now() - started >= limit_) throw PrinterFault{PrinterCause::not_ready};
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

int CupsConnection::keep_waiting(http_t*, void* connection) {
  auto& self = *static_cast<CupsConnection*>(connection);
  if (self.honours_end_requests_ && self.end_requests_.waiting())
    self.cut_short_ = CutShort::end_requested;
  else if (self.clock_.now() - self.exchange_started_ >= self.limit_)
    self.cut_short_ = CutShort::silent_too_long;
  return self.cut_short_ ? 0 : 1;
}

void CupsConnection::begin_exchange() {
  exchange_started_ = clock_.now();
  cut_short_.reset();
}

void CupsConnection::end_exchange() {
  if (!cut_short_) return;
  if (*cut_short_ == CutShort::end_requested) throw PrinterStopped{};
  throw PrinterFault{PrinterCause::not_ready};
}

}  // namespace qrv
