// A raw network printer (AppSocket, "JetDirect"): one connection a report,
// opened by its first byte. At the report's end the program ends its side
// of the connection; the printer reads to that end and closes its own in
// order: then the report is the printer's. The printer's kernel
// acknowledging the bytes is not the printer having them.
#pragma once

#include <linux/tcp.h>  // tcp_info as the kernel has it, bytes_acked included

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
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
  // Ends the program's side, then waits for the printer's orderly close,
  // reading its answers meanwhile (each byte it acknowledges or sends back
  // is progress). A reset, a close before the report's end, no close within
  // the timeout (PrinterFault) or a request to end the run (PrinterStopped)
  // once every byte was sent leave it unknown whether the report printed:
  // the fate note says so. With bytes never sent it did not.
  void end_report() override;
  // Ends the connection; bytes the printer has not acknowledged are
  // dropped (the connection is reset), so none prints after a failure.
  void close() override;
  // Said when every byte was sent and no orderly close came: the printer
  // may have printed the whole report.
  std::string report_fate_note() const override;
  // Called with the report's bytes the printer's kernel has acknowledged,
  // and those sent, each time the count grows: the printer taking the
  // report, for one who waits on this printer's word (a CUPS backend's
  // queue).
  using TakenBytes = std::function<void(std::uint64_t taken, std::uint64_t sent)>;
  void report_taken_bytes(TakenBytes report) { report_taken_ = std::move(report); }

 private:
  void connect_to_printer();
  // Until the printer closes its side after the program's end; throws
  // PrinterFault when the connection fails first, or the printer closed
  // its side before the report's end (`closed_first`).
  void wait_for_orderly_close(bool closed_first);
  // The kernel's counts and state of the connection (TCP_INFO); nullopt
  // where it gives fewer than these use.
  std::optional<tcp_info> connection_info() const;
  // The bytes of the report the printer's kernel has acknowledged
  // (TCP_INFO); nullopt where the kernel does not say.
  std::optional<std::uint64_t> bytes_acknowledged() const;
  // Whether every byte of the report has left for the printer: all sent,
  // acknowledged or not, or where the kernel does not say. Bytes never sent
  // cannot have printed; those sent may have reached it.
  bool every_byte_sent() const;
  // Whether the connection was reset (the kernel's pending error).
  bool connection_reset() const;
  // After the printer's FIN: whether the connection ends with it, the
  // program's own FIN acknowledged, and no reset comes, given a short while
  // to. A printer that closes with bytes unread has its kernel reset the
  // connection; once the connection has ended the kernel reports no reset
  // of the printer's, so one that comes later (a printer that resets
  // seconds after its FIN) cannot be told from an orderly close.
  bool ended_without_reset() const;
  // Whether the printer has closed its side (its FIN has come).
  bool printer_closed_its_side() const;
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
  TakenBytes report_taken_;
};

}  // namespace qrv
