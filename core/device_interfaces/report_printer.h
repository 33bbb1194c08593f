// The run's printer as the service calls reach it.
#pragma once

#include <string_view>

#include "contract/call_site.h"

namespace qrv {

class ReportPrinter {
 public:
  virtual ~ReportPrinter() = default;
  // One item; with `end_line`, CR LF follows it. A failure of the printer is
  // kept until the report ends.
  virtual void print(std::string_view item, bool end_line, CallSite site) = 0;
  // The report being printed is complete; throws RunFailure if the printer
  // failed on it, EndRequested if the run was asked to end while it printed.
  virtual void end_report() = 0;
  // Closes the printer if it is open; sends nothing. Called once the run's
  // ending is shown: a request to end the run that waited while a report
  // printed ends it here.
  virtual void close() = 0;
};

}  // namespace qrv
