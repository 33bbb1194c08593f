// A connection to the CUPS server on which no wait outlasts its limit:
// connecting is retried while the server is busy, and each exchange (a
// request, a piece of the document) is given up once the server has been
// silent for the limit. A request to end the run cuts a wait short within
// a second, unless the connection is told to ignore them (a cancel that
// must still go out).
#pragma once

#include <chrono>
#include <optional>

#include "device_interfaces/end_requests.h"
#include "device_interfaces/monotonic_clock.h"
#include "printer/printer_errors.h"
#include "printer/printer_port.h"

struct _http_s;  // libcups' http_t

namespace qrv {

class CupsConnection {
 public:
  enum class EndRequestsAre { honoured, ignored };
  CupsConnection(std::chrono::seconds limit, MonotonicClock& clock, EndRequests& end_requests,
                 EndRequestsAre end_requests_are = EndRequestsAre::honoured)
      : limit_(limit),
        clock_(clock),
        end_requests_(end_requests),
        honours_end_requests_(end_requests_are == EndRequestsAre::honoured) {}
  ~CupsConnection();
  CupsConnection(const CupsConnection&) = delete;
  CupsConnection& operator=(const CupsConnection&) = delete;

  // Connects to the server (CUPS_SERVER, client.conf): false when there is
  // none (refused, not there); PrinterFault "not ready" when it stays busy
  // or silent past the limit; PrinterStopped when the run is asked to end.
  bool open();
  // Every wait also ends at `deadline`, as one past the limit does: a wait
  // bounded as a whole.
  void give_up_at(MonotonicClock::time_point deadline) { deadline_ = deadline; }
  ::_http_s* http() const { return http_; }
  void close();

  // Runs `exchange`, libcups' calls on http(), and gives back its result;
  // throws PrinterStopped or PrinterFault "not ready" when the wait was cut
  // short.
  template <typename Exchange>
  auto run(Exchange&& exchange) {
    begin_exchange();
    auto result = exchange();
    end_exchange();
    return result;
  }

 private:
  enum class CutShort { end_requested, silent_too_long };
  // libcups' call each quarter of a second the server is silent: 0 stops
  // the wait.
  static int keep_waiting(::_http_s* http, void* connection);
  void begin_exchange();
  void end_exchange();
  // How long a wait begun now may last: the limit, or less by the deadline.
  std::chrono::milliseconds wait_left(MonotonicClock::time_point began) const;

  std::chrono::seconds limit_;
  MonotonicClock& clock_;
  EndRequests& end_requests_;
  bool honours_end_requests_;
  ::_http_s* http_ = nullptr;
  std::optional<MonotonicClock::time_point> deadline_;
  MonotonicClock::time_point exchange_started_{};
  std::optional<CutShort> cut_short_;
};

}  // namespace qrv
