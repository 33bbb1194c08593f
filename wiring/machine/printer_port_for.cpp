/*
 * Turns a printer setting into the port that reaches it: the setting is read into an address, and
 * the form it holds picks the PortMaker overload. Callers must expect null, both for a setting
 * without an address and for a CUPS destination in a program built without CUPS printing.
 */
#include "machine/printer_port_for.h"

#include "printer/device_file_printer.h"
#include "printer/printer_address.h"
#include "printer/socket_printer.h"
#ifdef QRV_PRINTS_THROUGH_CUPS
#include "cups/cups_job_process.h"
#endif

namespace qrv {

namespace {

// std::visit needs an overload for each form of address, so a new form does not compile until it
// is handled here.
struct PortMaker {
  const PrinterNeeds& needs;

  std::unique_ptr<PrinterPort> operator()(const DeviceFile& device) const {
    return std::make_unique<DeviceFilePrinter>(device.path, needs.timeout, needs.system, needs.clock,
                                               needs.end_requests);
  }
  std::unique_ptr<PrinterPort> operator()(const NetworkPrinter& printer) const {
    return std::make_unique<SocketPrinter>(printer, needs.timeout, needs.clock, needs.end_requests);
  }
  std::unique_ptr<PrinterPort> operator()([[maybe_unused]] const CupsDestination& destination) const {
#ifdef QRV_PRINTS_THROUGH_CUPS
    return std::make_unique<CupsJobProcess>(destination.name, needs.timeout, needs.clock, needs.end_requests);
#else
    return nullptr;  // a program built for another printer
#endif
  }
};

}  // namespace

std::unique_ptr<PrinterPort> printer_port_for(std::string_view setting, const PrinterNeeds& needs) {
  const std::optional<PrinterAddress> address = read_printer_setting(setting).address;
  return address ? std::visit(PortMaker{needs}, *address) : nullptr;  // the build refuses such a setting
}

}  // namespace qrv
