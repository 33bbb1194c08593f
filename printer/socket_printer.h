// A raw network printer (AppSocket, "JetDirect"): one connection a report,
// opened by its first byte and closed once the printer has acknowledged
// every byte of it: then the report is the printer's.
#pragma once

#include <chrono>
#include <string>

#include "printer/printer_address.h"
#include "printer/printer_port.h"
#include "printer/printer_wait.h"

struct addrinfo;

namespace qrv {

class SocketPrinter final : public PrinterPort {
 public:
  SocketPrinter(NetworkPrinter address, std::chrono::seconds timeout, MonotonicClock& clock, EndRequests& end_requests)
      : address_(std::move(address)), timeout_(timeout), clock_(clock), end_requests_(end_requests) {}
  ~SocketPrinter() override { close(); }
  SocketPrinter(const SocketPrinter&) = delete;
  SocketPrinter& operator=(const SocketPrinter&) = delete;

  void write(std::string_view bytes) override;
  // Waits until the printer has acknowledged every byte, reading its
  // answers meanwhile (each byte it takes or sends back is progress), then
  // ends the connection. A request to end the run while bytes are
  // unacknowledged stops the wait (PrinterStopped): the report may not be
  // the printer's.
  void end_report() override;
  // Ends the connection; bytes the printer has not acknowledged are
  // dropped (the connection is reset), so none prints after a failure.
  void close() override;

 private:
  void connect_to_printer();
  // One address of the printer's: the connected socket, or -errno.
  int connect_to(const ::addrinfo& address, PrinterWait& wait);
  // Bytes sent that the printer has not acknowledged yet, the end of the
  // report included.
  int unacknowledged_bytes() const;
  // Reads one answer of the printer's without waiting: true when there was
  // one; notes when the printer has closed its side.
  bool take_answer(bool& printer_closed);
  // Waits for `events` on the socket, at most a tenth of a second.
  void wait_for(short events);

  NetworkPrinter address_;
  std::chrono::seconds timeout_;
  MonotonicClock& clock_;
  EndRequests& end_requests_;
  int fd_ = -1;
  bool sent_ = false;  // any byte of this connection
};

}  // namespace qrv
