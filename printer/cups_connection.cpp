/*
 * Holds one connection to the CUPS server and limits how long an exchange on it may stay silent.
 * libcups calls keep_waiting while it waits; that callback only records why to give up, and
 * end_exchange throws once the libcups call has returned. begin_exchange has to come first, as it
 * restarts the time and clears the last reason.
 */
#include "printer/cups_connection.h"

#include <thread>

#include "printer/cups_library.h"

namespace qrv {

namespace {

constexpr auto attempt = std::chrono::milliseconds(1000);

}  // namespace

CupsConnection::~CupsConnection() { close(); }

void CupsConnection::close() {
  if (http_ != nullptr) cups().httpClose(http_);
  http_ = nullptr;
}

// False means no server answered; a server too busy to accept is tried again until limit_, then
// throws. A refusal after 2 ms returns false, while an attempt that ran its full 1000 ms is
// repeated.
bool CupsConnection::open() {
  const auto started = clock_.now();
  for (;;) {
    const auto attempt_started = clock_.now();
    const auto attempt_ms = static_cast<int>(attempt.count());
    http_ = cups().httpConnect2(cups().cupsServer(), cups().ippPort(), nullptr, AF_UNSPEC, cups().cupsEncryption(), 1,
                                attempt_ms, nullptr);
    if (http_ != nullptr) {
      // After each quarter second without data libcups asks keep_waiting, which gets this object's
      // address back.
      cups().httpSetTimeout(http_, 0.25, &CupsConnection::keep_waiting, this);
      return true;
    }
    // A server that is not there says so at once; one whose queue of new
    // connections is full lets the attempt run out. (libcups leaves no
    // telling errno behind.)
    if (clock_.now() - attempt_started < attempt / 2) return false;
    if (honours_end_requests_ && end_requests_.waiting()) throw PrinterStopped{};
    if (clock_.now() - started >= limit_) throw PrinterFault{PrinterCause::not_ready};
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

int CupsConnection::keep_waiting(http_t*, void* connection) {
  auto& self = *static_cast<CupsConnection*>(connection);
  if (self.honours_end_requests_ && self.end_requests_.waiting()) self.cut_short_ = CutShort::end_requested;
  else if (self.clock_.now() - self.exchange_started_ >= self.limit_) self.cut_short_ = CutShort::silent_too_long;
  // Zero makes libcups abandon the exchange; one lets it wait on.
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
