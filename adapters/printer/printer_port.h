// A printer device as the printer channel sees it.
#pragma once

#include <string>
#include <string_view>

namespace qrv {

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // Sends every byte, opening the device first if it is not open; throws
  // PrinterFault, or PrinterStopped when the run is asked to end while the
  // device waits for the printer.
  virtual void write(std::string_view bytes) = 0;
  // The report is complete: a printer that takes each report as a job of
  // its own finishes the job and waits until it is printed (throws as
  // write); a device file stays open for the next report.
  virtual void end_report() = 0;
  // Closes the device if it is open, and cancels a job not finished; sends
  // nothing.
  virtual void close() = 0;
  // After a failure, what the printer may yet have done with the report,
  // for the clerk to read before printing the saved copy (a job a close()
  // could not cancel, which may still print; a report that may have
  // printed whole); empty when nothing is in doubt.
  virtual std::string report_fate_note() const { return {}; }
};

struct PrinterStopped {};

}  // namespace qrv
