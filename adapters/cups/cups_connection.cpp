#include "cups/cups_connection.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "cups/cups_library.h"

namespace qrv {

namespace {

constexpr auto attempt = std::chrono::milliseconds(1000);

// Whether a local server listens on its Unix socket, when libcups could
// not connect to it at once: there, a full queue of new connections fails
// a connect at once with EAGAIN (where TCP lets the attempt run out), which
// libcups reports as it reports no server at all. A server that answers
// this connection, or is too busy to, is there.
bool local_server_listening(const char* server) {
  if (server == nullptr || server[0] != '/') return false;
  sockaddr_un address{};
  if (std::strlen(server) >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, server);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool listening = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                         errno == EAGAIN || errno == EINPROGRESS;
  ::close(fd);
  return listening;
}

}  // namespace

CupsConnection::~CupsConnection() { close(); }

void CupsConnection::close() {
  if (http_ != nullptr) cups().httpClose(http_);
  http_ = nullptr;
}

std::chrono::milliseconds CupsConnection::wait_left(MonotonicClock::time_point began) const {
  const auto now = clock_.now();
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit_ - (now - began));
  if (deadline_) left = std::min(left, std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - now));
  return std::max(left, std::chrono::milliseconds(0));
}

bool CupsConnection::open() {
  const auto started = clock_.now();
  for (;;) {
    const auto attempt_started = clock_.now();
    const auto attempt_ms =
        static_cast<int>(std::max(std::min(attempt, wait_left(started)), std::chrono::milliseconds(1)).count());
    http_ = cups().httpConnect2(cups().cupsServer(), cups().ippPort(), nullptr, AF_UNSPEC, cups().cupsEncryption(), 1,
                                attempt_ms, nullptr);
    if (http_ != nullptr) {
      cups().httpSetTimeout(http_, 0.25, &CupsConnection::keep_waiting, this);
      return true;
    }
    // A server that is not there says so at once; one whose queue of new
    // connections is full lets the attempt run out over TCP, and is told
    // apart by a connection of our own on a Unix socket. (libcups leaves no
    // telling errno behind.)
    if (clock_.now() - attempt_started < attempt / 2 && !local_server_listening(cups().cupsServer())) return false;
    if (honours_end_requests_ && end_requests_.request_held()) throw PrinterStopped{};
    if (wait_left(started).count() == 0) throw PrinterFault{PrinterCause::not_ready};
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

int CupsConnection::keep_waiting(http_t*, void* connection) {
  auto& self = *static_cast<CupsConnection*>(connection);
  if (self.honours_end_requests_ && self.end_requests_.request_held()) self.cut_short_ = CutShort::end_requested;
  else if (self.wait_left(self.exchange_started_).count() == 0) self.cut_short_ = CutShort::silent_too_long;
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
