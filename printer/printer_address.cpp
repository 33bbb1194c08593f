#include "printer/printer_address.h"

namespace qrv {

namespace {

constexpr std::string_view cups_prefix = "cups:";
constexpr std::string_view socket_prefix = "socket://";

NetworkPrinter network_printer(std::string_view rest) {
  NetworkPrinter printer;
  if (const auto slash = rest.find('/'); slash != std::string_view::npos) rest = rest.substr(0, slash);
  std::string_view host = rest;
  std::string_view after_host;
  if (rest.starts_with('[')) {  // [v6 address]
    const auto close = rest.find(']');
    host = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    after_host = close == std::string_view::npos ? std::string_view{} : rest.substr(close + 1);
  } else if (const auto colon = rest.rfind(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    after_host = rest.substr(colon);
  }
  printer.host = host;
  if (after_host.starts_with(':') && after_host.size() > 1) printer.port = after_host.substr(1);
  return printer;
}

}  // namespace

PrinterAddress printer_address(std::string_view setting) {
  if (setting == "cups") return CupsDestination{};
  if (setting.starts_with(cups_prefix)) return CupsDestination{std::string(setting.substr(cups_prefix.size()))};
  if (setting.starts_with(socket_prefix)) return network_printer(setting.substr(socket_prefix.size()));
  return DeviceFile{std::string(setting)};
}

}  // namespace qrv
