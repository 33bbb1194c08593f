// A raw network printer (AppSocket, "JetDirect"): one connection a report,
// opened by its first byte and closed once the printer has taken the whole
// report and closed its side.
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
  SocketPrinter(NetworkPrinter address, std::chrono::seconds timeout, MonotonicClock& clock,
                EndRequests& end_requests)
      : address_(std::move(address)), timeout_(timeout), clock_(clock), end_requests_(end_requests) {}
  ~SocketPrinter() override { close(); }
  SocketPrinter(const SocketPrinter&) = delete;
  SocketPrinter& operator=(const SocketPrinter&) = delete;

  void write(std::string_view bytes) override;
  // The write side shut, the printer's answers read until it closes.
  void end_report() override;
  void close() override;

 private:
  void connect_to_printer();
  // One address of the printer's: the connected socket, or -errno.
  int connect_to(const ::addrinfo& address, PrinterWait& wait);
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
