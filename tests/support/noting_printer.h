// A printer for tests that notes the screen as its first byte arrives: the
// form and the working notice as the clerk sees them while printing.
#pragma once

#include <string>

#include "printer/printer_errors.h"
#include "printer/printer_port.h"
#include "screen/terminal_screen.h"

namespace qrv::testing {

class NotingPrinter final : public PrinterPort {
 public:
  // With `unavailable`, it is a printer that is not there.
  explicit NotingPrinter(const TerminalScreen& screen, bool unavailable = false)
      : screen_(screen), unavailable_(unavailable) {}
  void write(std::string_view bytes) override {
    if (printed.empty()) while_printing = screen_.model();
    if (unavailable_) throw PrinterFault{PrinterCause::unavailable};
    printed += bytes;
  }
  void end_report() override {}
  void close() override {}

  std::string printed;
  ScreenModel while_printing;

 private:
  const TerminalScreen& screen_;
  bool unavailable_;
};

}  // namespace qrv::testing
