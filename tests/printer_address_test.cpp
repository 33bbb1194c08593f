// The printer's build setting in each of its forms.
#include <gtest/gtest.h>

#include "printer/printer_address.h"

namespace qrv {
namespace {

struct AddressCase {
  const char* name;
  const char* setting;
  PrinterAddress address;
};

class Forms : public ::testing::TestWithParam<AddressCase> {};

TEST_P(Forms, NameThePrinter) { EXPECT_EQ(printer_address(GetParam().setting), GetParam().address); }

INSTANTIATE_TEST_SUITE_P(
    Settings, Forms,
    ::testing::Values(AddressCase{"parallel_port", "/dev/lp0", DeviceFile{"/dev/lp0"}},
                      AddressCase{"relative_file", "printer", DeviceFile{"printer"}},
                      AddressCase{"a_file_named_cupsfile", "cupsfile", DeviceFile{"cupsfile"}},
                      AddressCase{"default_destination", "cups", CupsDestination{""}},
                      AddressCase{"named_destination", "cups:dock", CupsDestination{"dock"}},
                      AddressCase{"socket_default_port", "socket://printer.example", NetworkPrinter{"printer.example", "9100"}},
                      AddressCase{"socket_with_port", "socket://10.0.0.7:9101", NetworkPrinter{"10.0.0.7", "9101"}},
                      AddressCase{"socket_ipv6", "socket://[::1]:9102", NetworkPrinter{"::1", "9102"}},
                      AddressCase{"socket_ipv6_default_port", "socket://[fe80::1]", NetworkPrinter{"fe80::1", "9100"}},
                      AddressCase{"socket_trailing_slash", "socket://host:9100/", NetworkPrinter{"host", "9100"}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace qrv
