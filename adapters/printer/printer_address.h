// Where the printer is, as the build setting names it: a device file, a
// CUPS destination, or a raw network printer. The configure step runs this
// same reading (cmake/printer_setting_check.cpp) and refuses a setting it
// refuses, so a program is never built for a printer it cannot reach.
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

// "cups" (the default destination, as lp has it) or "cups:NAME[/INSTANCE]".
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

// The setting read: the printer it names, or why it names none.
struct PrinterSetting {
  std::optional<PrinterAddress> address;
  std::string refusal;  // what is wrong, when there is no address
};

// The forms a setting may take, in words, for a refusal's reader.
extern const char* const printer_setting_forms;

// "cups", "cups:NAME" and "socket://HOST[:PORT]" name a destination and a
// network printer; any other URI scheme is refused; the rest is a path.
PrinterSetting read_printer_setting(std::string_view setting);

}  // namespace qrv
