// A printer device as the printer channel sees it.
#pragma once

#include <string_view>

namespace qrv {

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // Sends every byte, opening the device first if it is not open; throws
  // PrinterFault, or PrinterStopped when the run is asked to end while the
  // device waits for the printer.
  virtual void write(std::string_view bytes) = 0;
  // Closes the device if it is open; sends nothing.
  virtual void close() = 0;
};

struct PrinterStopped {};

}  // namespace qrv
