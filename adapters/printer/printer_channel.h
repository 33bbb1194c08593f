// The printer channel: items of text to the printer under the 80-column
// rule, each sent at once. A failure, or a request to end the run, stops
// the sending; the run ends once the report being printed is complete, so
// that the whole report can be kept in a file.
//
// The ladder from the workflow to the paper: printer_text and printer_line
// (contract/printer.h) reach the run's ReportPrinter (device_interfaces/), which is
// this channel; the channel sends the bytes to one PrinterPort, chosen by
// the build's setting (machine/printer_port_for.cpp): a DeviceFilePrinter
// (a device file, through DeviceFileCalls), a SocketPrinter (a network
// printer) or a CupsJobProcess (a CUPS job, each report its own, sent by a
// CupsPrinter in a short-lived process of its own). A port that
// fails leaves the report to the ReportFile. ReportPrinter is how the run
// (run/, which links no printer) reaches this channel; the tests put their
// own ports (a printer that notes what it got) and savers under it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "contract/call_site.h"
#include "device_interfaces/end_requests.h"
#include "device_interfaces/report_printer.h"
#include "printer/printer_errors.h"
#include "printer/printer_port.h"
#include "printer/printer_width.h"
#include "printer/report_file.h"

namespace qrv {

class PrinterChannel final : public ReportPrinter {
 public:
  PrinterChannel(PrinterPort& port, ReportSaver& saver, EndRequests& end_requests)
      : port_(port), saver_(saver), end_requests_(end_requests) {}

  void print(std::string_view item, bool end_line, CallSite site) override;
  // If the printer failed on the report, the whole report is saved and
  // RunFailure thrown; if the run was asked to end while it printed, it is
  // saved and EndRequested thrown. Either way requests to end wait on until
  // close(), so that the clerk is shown the ending first. Otherwise its
  // bytes are forgotten, and a request to end that came after its last
  // byte ends the run now.
  void end_report() override;
  // Closes the port; a report failed or stopped is done with: requests to
  // end act at once again, and one that waited ends the run now.
  void close() override;

 private:
  void send(const std::string& bytes, CallSite site);
  void stop_sending();
  // The report is done with: requests to end act at once again.
  void release_requests();
  // The whole report saved; the line that says where, and what the clerk
  // must know before printing it.
  std::string saved_report_note();

  PrinterPort& port_;
  ReportSaver& saver_;
  EndRequests& end_requests_;
  bool holding_requests_ = false;  // from the report's first byte
  bool asked_to_end_ = false;
  CallSite last_site_ = CallSite::here();  // of the report's last item
  int column_ = 0;
  std::string report_bytes_;
  struct Failure {
    PrinterCause cause;
    CallSite site;
  };
  std::optional<Failure> failure_;
};

}  // namespace qrv
