// The device URIs the kiosk package's backend takes: its own scheme, with
// a host and port read as the program reads a network printer's setting.
#include "backend/device_uri.h"

#include <gtest/gtest.h>

#include <optional>

namespace qrv {
namespace {

TEST(BackendDeviceUri, NamesThePrinterOnlyInTheBackendsOwnScheme) {
  struct Case {
    const char* uri;
    std::optional<NetworkPrinter> printer;
  };
  for (const Case& case_ :
       {Case{"qrv100-socket://printer.example", NetworkPrinter{"printer.example", "9100"}},
        Case{"qrv100-socket://10.0.0.7:9101", NetworkPrinter{"10.0.0.7", "9101"}},
        Case{"qrv100-socket://[::1]:9102", NetworkPrinter{"::1", "9102"}},
        Case{"socket://printer.example", std::nullopt}, Case{"qrv100-sockets://printer.example", std::nullopt},
        Case{"qrv100-socket:printer.example", std::nullopt}, Case{"qrv100-socket://", std::nullopt},
        Case{"qrv100-socket://printer:0", std::nullopt}, Case{"qrv100-socket://printer:9100/queue", std::nullopt},
        Case{"qrv100-socket://-h", std::nullopt}}) {
    EXPECT_EQ(printer_of_device_uri(case_.uri), case_.printer) << case_.uri;
  }
}

}  // namespace
}  // namespace qrv
