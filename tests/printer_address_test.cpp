// The printer's build setting in each of its forms, valid and invalid, read
// alike by the program and by the build (cmake/printer_setting.cmake).
#include "printer/printer_address.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qrv {
namespace {

struct AddressCase {
  const char* name;
  const char* setting;
  std::optional<PrinterAddress> address;
};

// The build's reading of `setting`, in the same terms as the program's.
std::optional<PrinterAddress> build_reading(const std::string& setting) {
  const std::string command = "cmake -DSETTING='" + setting +
                              "' -DMODULE=" SOURCE_ROOT "/cmake/printer_setting.cmake -P " SOURCE_ROOT
                              "/tests/printer_setting_reading.cmake";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run cmake");
  std::string out;
  for (int c; (c = std::fgetc(pipe)) != EOF;) out += static_cast<char>(c);
  if (pclose(pipe) != 0) throw std::runtime_error("cmake failed: " + out);
  // kind|path|name|host|port
  std::vector<std::string> fields{""};
  for (char c : out.substr(0, out.find('\n'))) {
    if (c == '|') fields.emplace_back();
    else fields.back().push_back(c);
  }
  if (fields.size() != 5) throw std::runtime_error("unreadable: " + out);
  if (fields[0] == "device_file") return DeviceFile{fields[1]};
  if (fields[0] == "cups") return CupsDestination{fields[2]};
  if (fields[0] == "socket") return NetworkPrinter{fields[3], fields[4]};
  return std::nullopt;
}

class Forms : public ::testing::TestWithParam<AddressCase> {};

TEST_P(Forms, NameThePrinter) { EXPECT_EQ(printer_address(GetParam().setting), GetParam().address); }

TEST_P(Forms, AreReadAlikeByTheBuild) { EXPECT_EQ(build_reading(GetParam().setting), GetParam().address); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Settings, Forms,
    ::testing::Values(
        AddressCase{"parallel_port", "/dev/lp0", DeviceFile{"/dev/lp0"}},
        AddressCase{"usb_printer", "/dev/usb/lp0", DeviceFile{"/dev/usb/lp0"}},
        AddressCase{"relative_file", "printer", DeviceFile{"printer"}},
        AddressCase{"a_file_named_cupsfile", "cupsfile", DeviceFile{"cupsfile"}},
        AddressCase{"a_file_named_socket", "socket", DeviceFile{"socket"}},
        AddressCase{"default_destination", "cups", CupsDestination{""}},
        AddressCase{"named_destination", "cups:dock", CupsDestination{"dock"}},
        AddressCase{"socket_default_port", "socket://printer.example", NetworkPrinter{"printer.example", "9100"}},
        AddressCase{"socket_with_port", "socket://10.0.0.7:9101", NetworkPrinter{"10.0.0.7", "9101"}},
        AddressCase{"socket_ipv6", "socket://[::1]:9102", NetworkPrinter{"::1", "9102"}},
        AddressCase{"socket_ipv6_default_port", "socket://[fe80::1]", NetworkPrinter{"fe80::1", "9100"}},
        AddressCase{"socket_trailing_slash", "socket://host:9100/", NetworkPrinter{"host", "9100"}},
        AddressCase{"empty", "", std::nullopt},
        AddressCase{"socket_without_host", "socket://", std::nullopt},
        AddressCase{"socket_empty_port", "socket://host:", std::nullopt},
        AddressCase{"socket_port_not_a_number", "socket://host:lpt", std::nullopt},
        AddressCase{"socket_with_a_path", "socket://host:9100/queue", std::nullopt},
        AddressCase{"socket_two_colons", "socket://fe80::1", std::nullopt},
        AddressCase{"socket_unclosed_bracket", "socket://[::1", std::nullopt},
        AddressCase{"socket_empty_brackets", "socket://[]:9100", std::nullopt},
        AddressCase{"socket_name_in_brackets", "socket://[printer]", std::nullopt}),
    [](const auto& test_case) { return std::string(test_case.param.name); });
// clang-format on

}  // namespace
}  // namespace qrv
