// The printer's build settings in each of their forms, accepted and
// refused, read alike by the program and by the configure step, which
// refuses what the program could not print with.
#include "printer/printer_address.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "printer/printer_timeout.h"
#include "tests/support/named_case.h"
#include "tests/support/process.h"
#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace qrv {
namespace {

// One row serves both readers of the setting, the program and the configure step. An address means
// the setting is accepted and read as exactly that value; std::nullopt means it is refused, and
// then `refusal` must occur in the message. Accepted rows leave `refusal` at its default.
struct AddressCase {
  const char* name;
  const char* setting;
  std::optional<PrinterAddress> address;
  const char* refusal = "";  // the words that say what is wrong
};

// CMake wraps its errors' lines: the words, each whitespace one space.
std::string as_one_line(const std::string& text) {
  // Only spaces and newlines count as whitespace. A run of them becomes one space, leading ones
  // vanish, and one at the end stays as a single space: "no host\n  is named\n" becomes "no host
  // is named ".
  std::string line;
  for (const char c : text) {
    const bool space = c == ' ' || c == '\n';
    if (!space) line += c;
    else if (!line.empty() && line.back() != ' ') line += ' ';
  }
  return line;
}

// A configure step of the whole project with `settings` (each a -D
// argument), in a build folder of its own: its status and what it said.
testing::ProcessResult configure_with(const std::string& settings) {
  // A new folder for each call means a new CMake cache, so a setting stored by one case cannot
  // answer for the next.
  const auto build = testing::fresh_work_directory("qrv-configure");
  // `settings` goes into the shell line as it stands, so the caller must quote each value. `exec`
  // makes the status that of cmake itself, "-B ." builds in the working directory passed below,
  // and "2>&1" brings the error text into the output that the tests search.
  testing::ProcessResult result =
      testing::run_shell("exec cmake -S " SOURCE_ROOT " -B . -DBUILD_TESTING=OFF " + settings + " 2>&1", "",
                         build.string(), std::chrono::seconds(120));
  // Removed only after the run has returned, since the folder is cmake's working directory. The
  // status and the output are already in `result`.
  std::filesystem::remove_all(build);
  // Without this, a refusal that CMake broke across two lines would not be found by a plain search
  // for its words.
  result.output = as_one_line(result.output);
  return result;
}

// Both tests below run for every row, so a row added to the table is also a claim about the
// configure step and costs one more cmake run.
class PrinterDevice : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PrinterDevice, IsReadByTheProgram) {
  const PrinterSetting reading = read_printer_setting(GetParam().setting);
  EXPECT_EQ(reading.address, GetParam().address);
  // An accepted setting must leave no refusal text behind. A refused one needs only to contain the
  // row's words, so the rest of the message can change freely.
  if (GetParam().address) EXPECT_EQ(reading.refusal, "");
  else EXPECT_NE(reading.refusal.find(GetParam().refusal), std::string::npos) << reading.refusal;
}

TEST_P(PrinterDevice, IsReadAlikeByTheConfigureStep) {
  // Quoting keeps a value such as "cups:my dock" one argument; the shell would otherwise split it
  // at the space.
  const testing::ProcessResult result = configure_with("-DPRINTER_DEVICE=" + testing::shell_quote(GetParam().setting));
  if (GetParam().address) {
    EXPECT_EQ(result.exit_status, 0) << result.output;
    EXPECT_NE(result.output.find(std::string("printer: ") + GetParam().setting + ", "), std::string::npos)
        << result.output;
  } else {
    EXPECT_NE(result.exit_status, 0) << result.output;
    EXPECT_NE(result.output.find(GetParam().refusal), std::string::npos) << result.output;
    // The output has been through as_one_line, so the text of printer_setting_forms can match only
    // while it has no newline and no double space.
    EXPECT_NE(result.output.find(printer_setting_forms), std::string::npos) << "the forms it takes";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Settings, PrinterDevice,
    ::testing::Values(
        AddressCase{"parallel_port", "/dev/lp0", DeviceFile{"/dev/lp0"}},
        AddressCase{"usb_printer", "/dev/usb/lp0", DeviceFile{"/dev/usb/lp0"}},
        AddressCase{"relative_file", "printer", DeviceFile{"printer"}},
        AddressCase{"a_file_named_cupsfile", "cupsfile", DeviceFile{"cupsfile"}},
        AddressCase{"a_file_named_socket", "socket", DeviceFile{"socket"}},
        AddressCase{"default_destination", "cups", CupsDestination{""}},
        AddressCase{"named_destination", "cups:dock", CupsDestination{"dock"}},
        AddressCase{"destination_instance", "cups:dock/two", CupsDestination{"dock/two"}},
        AddressCase{"socket_default_port", "socket://printer.example", NetworkPrinter{"printer.example", "9100"}},
        AddressCase{"socket_with_port", "socket://10.0.0.7:9101", NetworkPrinter{"10.0.0.7", "9101"}},
        AddressCase{"socket_highest_port", "socket://host:65535", NetworkPrinter{"host", "65535"}},
        AddressCase{"socket_port_with_zeros", "socket://host:09100", NetworkPrinter{"host", "9100"}},
        AddressCase{"socket_ipv6", "socket://[::1]:9102", NetworkPrinter{"::1", "9102"}},
        AddressCase{"socket_ipv6_default_port", "socket://[fe80::1]", NetworkPrinter{"fe80::1", "9100"}},
        AddressCase{"socket_trailing_slash", "socket://host:9100/", NetworkPrinter{"host", "9100"}},
        AddressCase{"socket_underscore_name", "socket://dock_printer", NetworkPrinter{"dock_printer", "9100"}},
        AddressCase{"ipp_uri", "ipp://printer.dock/ipp/print", std::nullopt, "\"ipp://\" is no printer"},
        AddressCase{"misspelt_socket", "sockt://host:9100", std::nullopt, "\"sockt://\" is no printer"},
        AddressCase{"empty_destination", "cups:", std::nullopt, "names no destination"},
        AddressCase{"destination_with_space", "cups:my dock", std::nullopt, "\"my dock\" is not a CUPS"},
        AddressCase{"destination_with_hash", "cups:dock#2", std::nullopt, "\"dock#2\" is not a CUPS"},
        AddressCase{"socket_without_host", "socket://", std::nullopt, "no host is named"},
        AddressCase{"socket_empty_port", "socket://host:", std::nullopt, "port \"\" is not"},
        AddressCase{"socket_port_zero", "socket://127.0.0.1:0", std::nullopt, "port \"0\" is not"},
        AddressCase{"socket_port_past_the_last", "socket://127.0.0.1:65536", std::nullopt, "port \"65536\" is not"},
        AddressCase{"socket_port_that_would_wrap", "socket://127.0.0.1:84637", std::nullopt, "port \"84637\" is not"},
        AddressCase{"socket_port_huge", "socket://127.0.0.1:99999999999", std::nullopt, "port \"99999999999\""},
        AddressCase{"socket_port_not_a_number", "socket://host:lpt", std::nullopt, "port \"lpt\" is not"},
        AddressCase{"socket_with_a_path", "socket://host:9100/queue", std::nullopt, "takes no path"},
        AddressCase{"socket_name_with_space", "socket://my printer:9100", std::nullopt, "\"my printer\" is not a host"},
        AddressCase{"socket_name_like_an_option", "socket://-h", std::nullopt, "\"-h\" is not a host"},
        AddressCase{"socket_two_colons", "socket://fe80::1", std::nullopt, "port \":1\" is not"},
        AddressCase{"socket_unclosed_bracket", "socket://[::1", std::nullopt, "no closing ]"},
        AddressCase{"socket_empty_brackets", "socket://[]:9100", std::nullopt, "\"\" is not an IPv6 address"},
        AddressCase{"socket_name_in_brackets", "socket://[printer]", std::nullopt, "\"printer\" is not an IPv6"}),
    testing::case_name);
// clang-format on

TEST(PrinterDeviceSetting, EmptyNamesNoPrinterToTheProgram) {
  // Kept out of the table because a row there would also put the empty setting through the
  // configure step.
  EXPECT_EQ(read_printer_setting("").address, std::nullopt);
}

// Set `seconds` means accepted, as 1 and 3600 are at the two ends of the range; std::nullopt means
// refused with the words in `refusal`, as 0 and 3601 are just outside it.
struct TimeoutCase {
  const char* name;
  const char* setting;
  std::optional<std::chrono::seconds> seconds;
  const char* refusal = "";
};

class PrinterTimeoutSetting : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(PrinterTimeoutSetting, IsReadByTheProgram) {
  // Leading zeros do not change the number: "007" must give 7 seconds.
  const PrinterTimeout reading = read_printer_timeout(GetParam().setting);
  EXPECT_EQ(reading.seconds, GetParam().seconds);
  // An empty string is found in any text, so this line asks something only of the refused rows,
  // which carry words.
  EXPECT_NE(reading.refusal.find(GetParam().refusal), std::string::npos) << reading.refusal;
}

TEST_P(PrinterTimeoutSetting, IsReadAlikeByTheConfigureStep) {
  // The device is the plain file name "printer", which the address table has as accepted, so that
  // a failed configure step comes from the timeout.
  const testing::ProcessResult result =
      configure_with("-DPRINTER_DEVICE=printer -DPRINTER_TIMEOUT=" + testing::shell_quote(GetParam().setting));
  if (GetParam().seconds) {
    EXPECT_EQ(result.exit_status, 0) << result.output;
  } else {
    EXPECT_NE(result.exit_status, 0) << result.output;
    // The message must name the variable and its value before the reason, as in
    // "PRINTER_TIMEOUT=3601: 3601 seconds is out of range". For the empty setting the colon
    // follows the equals sign directly.
    EXPECT_NE(result.output.find(std::string("PRINTER_TIMEOUT=") + GetParam().setting + ": " + GetParam().refusal),
              std::string::npos)
        << result.output;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Settings, PrinterTimeoutSetting,
    ::testing::Values(
        TimeoutCase{"default", "30", std::chrono::seconds(30)},
        TimeoutCase{"shortest", "1", std::chrono::seconds(1)},
        TimeoutCase{"longest", "3600", std::chrono::seconds(3600)},
        TimeoutCase{"leading_zeros", "007", std::chrono::seconds(7)},
        TimeoutCase{"zero", "0", std::nullopt, "0 seconds is out of range (1 to 3600 seconds)"},
        TimeoutCase{"past_the_longest", "3601", std::nullopt, "3601 seconds is out of range"},
        TimeoutCase{"huge", "99999999999999999999", std::nullopt, "99999999999999999999 seconds is out of range"},
        TimeoutCase{"negative", "-5", std::nullopt, "\"-5\" is not a whole number of seconds"},
        TimeoutCase{"fraction", "2.5", std::nullopt, "\"2.5\" is not a whole number of seconds"},
        TimeoutCase{"empty", "", std::nullopt, "\"\" is not a whole number of seconds"}),
    testing::case_name);
// clang-format on

}  // namespace
}  // namespace qrv
