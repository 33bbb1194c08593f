// A raw network printer (AppSocket, "JetDirect"): one connection a report,
// opened by its first byte and closed once the printer has acknowledged
// every byte of it: then the report is the printer's.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "printer/printer_address.h"
#include "printer/printer_port.h"
#include "printer/printer_wait.h"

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
  // A printer that resets the connection once it has every byte (some do
  // at a job's end) has printed it; one that resets it with bytes not yet
  // acknowledged may have.
  void end_report() override;
  // Ends the connection; bytes the printer has not acknowledged are
  // dropped (the connection is reset), so none prints after a failure.
  void close() override;
  // Said when the printer reset the connection at the report's end with
  // bytes of it unacknowledged: it may have printed the whole report.
  std::string report_fate_note() const override;

 private:
  void connect_to_printer();
  // Until every byte is acknowledged; throws PrinterFault when the
  // connection fails first.
  void wait_for_acknowledgements();
  enum class Delivery { every_byte, not_every_byte, unknown };
  // What reached the printer, by the kernel's counts (TCP_INFO): every byte
  // acknowledged; some never sent; or sent and not acknowledged, or not to
  // be read.
  Delivery delivery() const;
  // Bytes sent that the printer has not acknowledged yet, the end of the
  // report included.
  int unacknowledged_bytes() const;
  // Reads one answer of the printer's without waiting: true when there was
  // one; notes when the printer has closed its side.
  bool take_answer(bool& printer_closed);
  // Waits for `events` on the socket, at most `limit`.
  void wait_for(short events, std::chrono::milliseconds limit);

  NetworkPrinter address_;
  std::chrono::seconds timeout_;
  MonotonicClock& clock_;
  EndRequests& end_requests_;
  int fd_ = -1;
  std::uint64_t bytes_sent_ = 0;  // on this connection
  bool may_have_printed_ = false;
};

}  // namespace qrv
