// The 80-column rule and what happens to a report when the printer fails.
#include "printer/printer_channel.h"

#include <gtest/gtest.h>

#include "device_interfaces/device_outcomes.h"
#include "tests/support/named_case.h"
#include "tests/support/run_harness.h"

namespace qrv::testing {
namespace {

// The arguments of one print call. With `end_line` false the line stays open and the next item
// continues it.
struct Item {
  std::string text;
  bool end_line;
};

struct RuleCase {
  const char* name;
  std::vector<Item> items;
  std::string bytes;
};

// A channel on a captured printer.
class PrinterChannelTest : public ::testing::Test {
 protected:
  // The channel is declared last because it is built from the other three: they are constructed
  // before it and destroyed after it.
  CapturedPrinter device;
  RecordingSaver saver;
  ScriptedEndRequests end_requests;
  PrinterChannel channel{device, saver, end_requests};
};

class EightyColumnRule : public PrinterChannelTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(EightyColumnRule, SendsExactlyTheseBytes) {
  // No end_report follows, so the bytes must reach the device during the print calls. The column
  // carries over between items: 27 and 53 fill the line to exactly 80 and stay together, while 27
  // and 54 would make 81, so the second item moves to a new line.
  for (const Item& item : GetParam().items) channel.print(item.text, item.end_line, CallSite::here());
  EXPECT_EQ(device.bytes, GetParam().bytes);
}

const std::string x79(79, 'x'), x80(80, 'x'), x81(81, 'x');

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, EightyColumnRule,
    ::testing::Values(
        RuleCase{"empty_line", {{"", true}}, "\r\n"},
        RuleCase{"short_line", {{"ab", false}, {"cd", true}}, "abcd\r\n"},
        RuleCase{"seventy_nine", {{x79, true}}, x79 + "\r\n"},
        RuleCase{"eighty_adds_an_empty_line", {{x80, true}}, x80 + "\r\n\r\n"},
        RuleCase{"eighty_one_breaks_at_eighty", {{x81, true}}, x80 + "\r\nx\r\n"},
        RuleCase{"item_that_fits_the_rest", {{std::string(27, 'l'), false}, {std::string(53, 'v'), true}},
                 std::string(27, 'l') + std::string(53, 'v') + "\r\n\r\n"},
        RuleCase{"item_longer_than_the_rest",
                 {{std::string(27, 'l'), false}, {std::string(54, 'v'), true}},
                 std::string(27, 'l') + "\r\n" + std::string(54, 'v') + "\r\n"},
        RuleCase{"long_item_at_column_zero_is_not_moved", {{std::string(100, 'v'), true}},
                 std::string(80, 'v') + "\r\n" + std::string(20, 'v') + "\r\n"},
        RuleCase{"empty_item_never_breaks", {{x79, false}, {"", true}}, x79 + "\r\n"}),
    case_name);
// clang-format on

TEST_F(PrinterChannelTest, AFailureIsRaisedWhenTheReportIsCompleteWithAllItsBytesSaved) {
  // "abc\r\n" is 5 bytes, so the sixth is the "d" of the second report line, and the failure falls
  // in the middle of an item.
  device.fail_after = 6;
  device.cause = PrinterCause::not_ready;
  // A site unlike any CallSite::here() shows whose print the failure is blamed on.
  const CallSite failing{"workflow/printed_report.cpp", 0x2A};
  channel.print("abc", true, CallSite::here());
  channel.print("def", true, failing);
  // Printing after the failure must not throw; the item goes to the saved report only.
  channel.print("ghi", true, CallSite::here());
  EXPECT_EQ(device.bytes, "abc\r\nd");
  EXPECT_EQ(device.closes, 1);
  try {
    channel.end_report();
    FAIL() << "no failure raised";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.message, "Device timeout");
    // The site is that of the print that failed, not of the later print or of end_report.
    EXPECT_EQ(failure.site.line, 0x2Au);
    EXPECT_EQ(failure.saved_report_note, "Report saved to test.prn");
  }
  // Saved from the first byte, including the six the device had already taken.
  EXPECT_EQ(saver.saved, "abc\r\ndef\r\nghi\r\n");
  EXPECT_EQ(device.writes_after_failure, 0);
}

TEST_F(PrinterChannelTest, AnEmptyItemIsNoByteAndOpensNothing) {
  channel.print("", false, CallSite::here());
  EXPECT_EQ(device.writes, 0);
  channel.print("", true, CallSite::here());
  EXPECT_EQ(device.writes, 1);
}

TEST_F(PrinterChannelTest, APrintedReportIsForgottenAtItsEnd) {
  channel.print("first", true, CallSite::here());
  channel.end_report();
  // The limit is set to what the device already holds, so the second report fails at its first
  // byte. Had end_report kept the first report, "first\r\n" would come back in the saved text.
  device.fail_after = device.bytes.size();
  channel.print("second", true, CallSite::here());
  EXPECT_THROW(channel.end_report(), RunFailure);
  EXPECT_EQ(saver.saved, "second\r\n");
}

}  // namespace
}  // namespace qrv::testing
