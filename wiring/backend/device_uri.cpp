#include "backend/device_uri.h"

#include <string>
#include <variant>

namespace qrv {

std::optional<NetworkPrinter> printer_of_device_uri(std::string_view uri) {
  const std::string prefix = std::string(backend_scheme) + "://";
  if (!uri.starts_with(prefix)) return std::nullopt;
  const PrinterSetting setting = read_printer_setting("socket://" + std::string(uri.substr(prefix.size())));
  if (!setting.address) return std::nullopt;
  const auto* printer = std::get_if<NetworkPrinter>(&*setting.address);
  return printer ? std::optional(*printer) : std::nullopt;
}

}  // namespace qrv
