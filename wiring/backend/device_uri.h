// The device URI of a queue whose printer the kiosk package's backend
// reaches: "qrv100-socket://HOST[:PORT]", a raw network printer (AppSocket)
// named as the program's own setting names one after "socket://".
#pragma once

#include <optional>
#include <string_view>

#include "printer/printer_address.h"

namespace qrv {

// The backend's name in CUPS's backend folder, and its URIs' scheme.
inline constexpr std::string_view backend_scheme = "qrv100-socket";

// The printer the URI names; nullopt for another scheme, or a host or port
// the program's setting would refuse.
std::optional<NetworkPrinter> printer_of_device_uri(std::string_view uri);

}  // namespace qrv
