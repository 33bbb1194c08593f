// The printer channel: items of text to the printer under the 80-column
// rule, each sent at once. A failure ends the run once the report being
// printed is complete, so that the whole report can be kept in a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "printer/printer_errors.h"
#include "printer/printer_port.h"
#include "printer/report_file.h"
#include "services/call_site.h"
#include "services/report_printer.h"

namespace qrv {

inline constexpr int printer_width = 80;

class PrinterChannel final : public ReportPrinter {
 public:
  PrinterChannel(PrinterPort& port, ReportSaver& saver) : port_(port), saver_(saver) {}

  void print(std::string_view item, bool end_line, CallSite site) override;
  // If the printer failed on the report, the whole report is saved and
  // RunFailure thrown; otherwise its bytes are forgotten.
  void end_report() override;
  void close() override;

 private:
  void send(const std::string& bytes, CallSite site);

  PrinterPort& port_;
  ReportSaver& saver_;
  int column_ = 0;
  std::string report_bytes_;
  struct Failure {
    PrinterCause cause;
    CallSite site;
  };
  std::optional<Failure> failure_;
};

}  // namespace qrv
