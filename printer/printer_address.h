// Where the printer is, as the build setting names it: a device file, a
// CUPS destination, or a raw network printer. The build reads the setting
// the same way (cmake/printer_setting.cmake); a test holds the two together.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qrv {

// "/dev/lp0", "/dev/usb/lp0", a file (a relative path is from the working
// folder).
struct DeviceFile {
  std::string path;
  bool operator==(const DeviceFile&) const = default;
};

// "cups" (the default destination, as lp has it) or "cups:NAME".
struct CupsDestination {
  std::string name;  // empty for the default destination
  bool operator==(const CupsDestination&) const = default;
};

// "socket://HOST[:PORT]" (AppSocket; IPv6 as "[::1]").
struct NetworkPrinter {
  std::string host;
  std::string port = "9100";
  bool operator==(const NetworkPrinter&) const = default;
};

using PrinterAddress = std::variant<DeviceFile, CupsDestination, NetworkPrinter>;

// Anything that is not "cups", "cups:NAME" or "socket://..." is a path;
// nothing for an empty setting or a network printer not in the form above.
std::optional<PrinterAddress> printer_address(std::string_view setting);

}  // namespace qrv
