// Whole runs played in-process: what the clerk sees and what the printer gets.
#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "contract/endings.h"
#include "contract/printer.h"
#include "tests/support/named_case.h"
#include "tests/support/run_harness.h"
#include "workflow/field_table.h"

namespace qrv::testing {
namespace {

std::string join_crlf(const std::vector<std::string>& lines) {
  std::string bytes;
  // The last line gets its CR LF as well, so two joined pages can be put end to end without a
  // separator.
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The page for sample_values() of kind VISIBLE at 12-24-2026 09:30:15.
// clang-format off
const std::vector<std::string> sample_page = {
    "",
    "",
    "========================================================================",
    "",
    "                         VISIBLE DAMAGE REPORT",
    "",
    "========================================================================",
    "                        By: Zentorra",
    "========================================================================",
    "",
    "",
    "",
    "                         Report Date : 12-24-2026",
    "",
    "                         Report Time : 09:30:15",
    "",
    "",
    "",
    "",
    "     Vendor Name         : Acme Freight Supply",
    "",
    "     Vendor #            : V-1001",
    "",
    "     Purchase Order #    : PO-55821",
    "",
    "     Receipt #           : R-7730",
    "",
    "     Invoice #           : INV-90817",
    "",
    "     Carrier Name        : Northway Lines",
    "",
    "     Trailer #           : TR-4410",
    "",
    "     Pro #               : PRO-338812",
    "",
    "     Date Received       : 12-22-2026",
    "",
    "     Product Description : Steel shelving, 6 ft",
    "",
    "     Item Code #         : SH-600",
    "",
    "     Amount Damaged      : 3 cartons",
    "",
    "",
    "     Comments            : Crushed corner, forklift damage",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "  cc:  Receiving office",
    "       Accounts payable",
    "", "", "", "", "", "", "", "", "", "", "",
};
// clang-format on

TEST(WholeRun, OneReportPrintsTwoIdenticalPagesByteForByte) {
  // Checks the table above before anything is compared with it: other tests count on 66 lines a
  // copy, and so on 132 a report.
  ASSERT_EQ(sample_page.size(), 66u);
  // The input is the menu answer, one value for each field, then the answer to the question about
  // another report.
  const PlayedRun run = play_run_with_input(report_input("1", sample_values(), "n"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.printed, join_crlf(sample_page) + join_crlf(sample_page));
  // Pages are kept apart by their line count alone; a form feed would push the paper one page too
  // far.
  EXPECT_EQ(run.printed.find('\f'), std::string::npos);
  EXPECT_FALSE(run.saved.has_value());
  EXPECT_GE(run.printer_closes, 1);
}

TEST(WholeRun, ScreenTextOfOneReport) {
  const PlayedRun run = play_run_with_input(report_input("2", sample_values(), "N"));
  // Typed answers are echoed, so each value stands after its prompt. The prompts are not the
  // printed labels: "Pro Number" here is "Pro #" on paper.
  const std::vector<std::string> expected = {
      "Another Fine Product From:    Zentorra",
      std::string(33, ' ') + MAKER_ADDRESS_1 + std::string(8, ' '),
      std::string(30, ' ') + MAKER_ADDRESS_2,
      "      ",
      std::string(70, '='),
      "",
      "                       ** Quorvane **    ",
      "                            ",
      "                         By: Zentorra",
      "",
      std::string(70, '='),
      "",
      " Today's date is    :  12-24-2026",
      "",
      " The current time is:  09:30:15",
      "",
      "",
      " Please select type of damage ",
      "",
      " (1) Visible Damage",
      " (2) Concealed Damage",
      " (Q) Quit            ",
      "",
      " 2",
      "                         Quorvane    ",
      "",
      "",
      "",
      "  Vendor Name           :  Acme Freight Supply",
      "  Vendor #              :  V-1001",
      "  Purchase Order #      :  PO-55821",
      "  Receipt #             :  R-7730",
      "  Invoice #             :  INV-90817",
      "  Carrier Name          :  Northway Lines",
      "  Trailer #             :  TR-4410",
      "  Pro Number            :  PRO-338812",
      "  Date Received         :  12-22-2026",
      "  Product Description   :  Steel shelving, 6 ft",
      "  Item Code #           :  SH-600",
      "  Amount Damaged        :  3 cartons",
      "  Comments              :  Crushed corner, forklift damage",
      "  1st Copy To           :  Receiving office",
      "  2nd Copy To           :  Accounts payable",
      "",
      "",
      "      I am working........................",
      "",
      "",
      "  Would you like to create another report? N",
  };
  // Comparing the whole screen also catches a missing blank line, a changed order or text that
  // should not be there.
  EXPECT_EQ(run.screen, join_crlf(expected));
  EXPECT_EQ(run.tunes, std::vector<std::string>{"aca"});
  EXPECT_NE(run.printed.find("CONCEALED DAMAGE REPORT"), std::string::npos);
}

// Where a long value lands on paper: the label's line, then the value's own
// lines, each of at most 80 characters.
struct LongValueCase {
  const char* name;
  TextMember field;
  std::size_t length;
  // The last entry is the line that follows the value on the page. For field_54 the label stands
  // alone with 27 characters, the 54 of the value go below it, and 0 is the blank line after them.
  // For a first copy the line after is the second copy's, 7 + 16 = 23 characters.
  std::vector<std::size_t> line_lengths;  // from the label's line on
};

class LongValue : public ::testing::TestWithParam<LongValueCase> {};

// The field's place in the table.
std::size_t index_of(TextMember value) {
  // The member must be in report_fields, as the search has no other end.
  std::size_t index = 0;
  while (report_fields[index].value != value) ++index;
  return index;
}

// The index (from 0) among a copy's printed lines of the field's label.
std::size_t printed_line_of(TextMember value) { return static_cast<std::size_t>(field_page_line(value) - 1); }

TEST_P(LongValue, BreaksAsTheEightyColumnRuleSays) {
  const LongValueCase& c = GetParam();
  std::vector<std::string> values = sample_values();
  const std::size_t index = index_of(c.field);
  // Only this one value is long, so the lines above it keep their usual places.
  values[index] = std::string(c.length, 'x');
  const PlayedRun run = play_run_with_input(report_input("1", values, "n"));
  const std::vector<std::string> lines = crlf_lines(run.printed);
  // The page already has the label's line and the line after it; the rest are added. {27, 80, 80,
  // 80, 15, 0} adds four lines, while {79, 0} adds none. {80, 0, 0} adds one, because a line that
  // fills column 80 exactly is followed by an empty one.
  const std::size_t extra = c.line_lengths.size() - 2;  // the last is the line after
  const std::size_t copy_lines = page_lines + extra;
  // Added lines make the copy longer; the blank lines at the foot of the page are not used up to
  // make room for them.
  ASSERT_EQ(lines.size(), 2 * copy_lines);
  const std::size_t first = printed_line_of(c.field);
  // The second copy starts copy_lines further on, so a break in the first shifts all of it.
  for (std::size_t copy = 0; copy < 2; ++copy)
    for (std::size_t i = 0; i < c.line_lengths.size(); ++i)
      EXPECT_EQ(lines[copy * copy_lines + first + i].size(), c.line_lengths[i])
          << "copy " << copy + 1 << ", line " << first + i + 1;
  EXPECT_EQ(run.printed.find(std::string(81, 'x')), std::string::npos);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Fields, LongValue,
    ::testing::Values(LongValueCase{"field_52", &DamageReport::vendor_name, 52, {79, 0}},
                      LongValueCase{"field_53_ends_at_column_80", &DamageReport::vendor_name, 53, {80, 0, 0}},
                      LongValueCase{"field_54_starts_below", &DamageReport::vendor_name, 54, {27, 54, 0}},
                      LongValueCase{"field_255", &DamageReport::vendor_name, 255, {27, 80, 80, 80, 15, 0}},
                      LongValueCase{"comments_53", &DamageReport::comments, 53, {80, 0, 0}},
                      LongValueCase{"first_copy_72", &DamageReport::first_copy_to, 72, {79, 23}},
                      LongValueCase{"first_copy_73", &DamageReport::first_copy_to, 73, {80, 0, 23}},
                      LongValueCase{"first_copy_74", &DamageReport::first_copy_to, 74, {7, 74, 23}},
                      LongValueCase{"second_copy_73", &DamageReport::second_copy_to, 73, {80, 0, 0}}),
    case_name);
// clang-format on

TEST(WholeRun, EmptyFieldsPrintTheirLabelsAlone) {
  // Every field is answered with a bare Enter.
  const PlayedRun run = play_run_with_input(report_input("1", std::vector<std::string>(report_field_count), "n"));
  const std::vector<std::string> lines = crlf_lines(run.printed);
  // An empty value still takes its line: two copies of 66.
  ASSERT_EQ(lines.size(), 132u);
  // The space after the colon belongs to the label and is printed even with nothing after it.
  EXPECT_EQ(lines[printed_line_of(&DamageReport::vendor_name)], "     Vendor Name         : ");
  EXPECT_EQ(lines[printed_line_of(&DamageReport::pro_number)], "     Pro #               : ");
  EXPECT_EQ(lines[printed_line_of(&DamageReport::first_copy_to)], "  cc:  ");
  EXPECT_EQ(lines[printed_line_of(&DamageReport::second_copy_to)], "       ");
  // The third line of the second copy is a rule, which shows that the copy starts where it should.
  EXPECT_EQ(lines[66 + 2], std::string(72, '='));
}

TEST(WholeRun, ValuesKeepSpacesPunctuationAndCase) {
  std::vector<std::string> values = sample_values();
  // Two spaces lead and two trail. On paper three spaces follow the colon, the label's own and the
  // two typed.
  values[0] = "  \"Smith, Jones\" & co.  ";
  const PlayedRun run = play_run_with_input(report_input("1", values, "n"));
  EXPECT_EQ(crlf_lines(run.printed)[printed_line_of(&DamageReport::vendor_name)],
            "     Vendor Name         :   \"Smith, Jones\" & co.  ");
}

// The kind of damage as typed, and as the title prints it.
using KindCase = InputCase<std::string>;

class TypedKind : public ::testing::TestWithParam<KindCase> {};

// Only the exact answers "1" and "2" turn into words. Anything else is printed as typed in upper
// case: " 1" keeps its space, and "quit" is a kind of damage, since only a lone q or Q quits. The
// é has no upper case here and reaches the printer as byte 0x82 of code page 437.
TEST_P(TypedKind, PrintsUpperCasedInTheTitle) {
  const PlayedRun run = play_run_with_input(report_input(GetParam().input, sample_values(), "n"));
  EXPECT_EQ(crlf_lines(run.printed)[4], std::string(25, ' ') + GetParam().expected + " DAMAGE REPORT");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, TypedKind,
                         ::testing::Values(KindCase{"one", "1", "VISIBLE"}, KindCase{"two", "2", "CONCEALED"},
                                           KindCase{"space_one", " 1", " 1"}, KindCase{"three", "3", "3"},
                                           KindCase{"water", "water", "WATER"}, KindCase{"quit", "quit", "QUIT"},
                                           KindCase{"accented", "Crushed-é", "CRUSHED-\x82"}),
                         case_name);
// clang-format on

TEST(WholeRun, QuitAtTheMenuEndsAtOnceWithNothingPrinted) {
  // Declared as std::string so that the + below joins text; with a plain const char* two pointers
  // would be added, which does not compile.
  for (const std::string quit : {"q", "Q"}) {
    const PlayedRun run = play_run_with_input(quit + "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.printed.empty());
    // Nothing follows the echoed answer, neither a farewell nor the first field's prompt.
    EXPECT_TRUE(run.screen.ends_with(" (Q) Quit            \r\n\r\n " + quit + "\r\n"));
  }
}

TEST(WholeRun, EmptyMenuAnswerShowsTheMenuAgainBelow) {
  const PlayedRun run = play_run_with_input("\n\nq\n");
  const std::string menu = " Please select type of damage \r\n";
  std::size_t count = 0;
  for (auto at = run.screen.find(menu); at != std::string::npos; at = run.screen.find(menu, at + 1)) ++count;
  // Two empty answers and then q: the menu is shown once for each of the three.
  EXPECT_EQ(count, 3u);
  // First and last place are the same, so the opening screen is not repeated with the menu.
  EXPECT_EQ(run.screen.find("Another Fine"), run.screen.rfind("Another Fine"));
}

// The answer at the question, and whether it ends the run.
using AnswerCase = InputCase<bool>;

class QuestionAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(QuestionAnswer, EndsOnlyOnNOrNElseAsksAgain) {
  // The added q leaves the menu when the answer leads back to it. When the answer ends the run, it
  // stays unread.
  const PlayedRun run = play_run_with_input(report_input("1", sample_values(), GetParam().input) + "q\n");
  EXPECT_EQ(run.status, 0);
  // The menu also stands before the question, so it is the last one that must be looked for.
  const bool menu_again =
      run.screen.rfind(" Please select type of damage ") > run.screen.find("Would you like to create another report?");
  EXPECT_EQ(menu_again, !GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Answers, QuestionAnswer,
                         ::testing::Values(AnswerCase{"n", "n", true}, AnswerCase{"N", "N", true},
                                           AnswerCase{"y", "y", false}, AnswerCase{"Y", "Y", false},
                                           AnswerCase{"no", "no", false}, AnswerCase{"No", "No", false},
                                           AnswerCase{"empty", "", false}, AnswerCase{"space_n", " n", false},
                                           AnswerCase{"yes", "yes", false}),
                         case_name);
// clang-format on

TEST(WholeRun, SecondReportAsksEveryFieldAgain) {
  std::vector<std::string> second(report_field_count);
  // None of these values occurs in sample_values(), so a field carried over from the first report
  // would show.
  for (std::size_t i = 0; i < report_field_count; ++i) second[i] = "second-" + std::to_string(i + 1);
  const PlayedRun run = play_run_with_input(report_input("1", sample_values(), "y") + report_input("2", second, "n"));
  const std::vector<std::string> lines = crlf_lines(run.printed);
  ASSERT_EQ(lines.size(), 264u);
  for (std::size_t i = 132; i < 264; ++i)
    for (const auto& value : sample_values()) EXPECT_EQ(lines[i].find(value), std::string::npos) << value;
  EXPECT_EQ(lines[132 + printed_line_of(&DamageReport::vendor_name)], "     Vendor Name         : second-1");
  EXPECT_EQ(lines[132 + printed_line_of(&DamageReport::second_copy_to)],
            "       second-" + std::to_string(index_of(&DamageReport::second_copy_to) + 1));
}

// The opening screen and each copy read the clock once, as their date line
// is written, for the date and the time beside it.
TEST(WholeRun, EachDateAndItsTimeAreOneReadingOfTheClock) {
  RunSetup setup;
  setup.input = report_input("1", sample_values(), "n");
  // The opening screen uses setup.time; these readings serve the copies in turn. If a copy read
  // the clock again for its time, the first would show 00:00:01 beside 12-24-2026.
  setup.later_times = {{2026, 12, 24, 23, 59, 59, 80}, {2026, 12, 25, 0, 0, 0, 60}, {2026, 12, 25, 0, 0, 3, 0}};
  {
    const PlayedRun run = play_run_with(setup);
    const std::vector<std::string> lines = crlf_lines(run.printed);
    EXPECT_EQ(lines[12], "                         Report Date : 12-24-2026");
    // The last number of a reading is a part of a second. The 60 takes 00:00:00 up to 00:00:01 on
    // the second copy, but the 80 leaves 23:59:59 as it is, because rounding up would pass into
    // the next day.
    EXPECT_EQ(lines[14], "                         Report Time : 23:59:59");
    EXPECT_EQ(lines[66 + 12], "                         Report Date : 12-25-2026");
    EXPECT_EQ(lines[66 + 14], "                         Report Time : 00:00:01");
  }
  // Across midnight on the opening screen: the old day's date with its own
  // last second, not the new day's time.
  setup.time = {2026, 12, 31, 23, 59, 59, 90};
  // A separate reading for the time would put 00:00:01 beside the old date.
  setup.later_times = {{2027, 1, 1, 0, 0, 1, 0}};
  const std::string screen = play_run_with(setup).screen;
  EXPECT_NE(screen.find(" Today's date is    :  12-31-2026"), std::string::npos);
  EXPECT_NE(screen.find(" The current time is:  23:59:59"), std::string::npos);
}

TEST(WholeRun, EndOfInputIsAFailureWithItsPlace) {
  // The input answers the menu and the vendor's name, then ends at the prompt for Vendor #.
  const PlayedRun run = play_run_with_input("1\nAcme\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.printed.empty());
  const std::string head = "  Vendor #              :  \r\nInput past end of file in module QRV100   at address ";
  const auto at = run.screen.find(head);
  ASSERT_NE(at, std::string::npos) << run.screen;
  // The address itself is not fixed, so only its length is checked: nine characters in the form
  // 0000:0000, then CR LF. Nothing else may follow.
  EXPECT_EQ(run.screen.size(), at + head.size() + 9 + 2);
  EXPECT_TRUE(run.screen.ends_with("\r\n"));
}

TEST(WholeRun, PrinterFailureSavesTheWholeReportAndEndsTheRun) {
  RunSetup setup;
  // A whole second report waits in the input, so the run cannot have ended merely because its
  // answers ran out.
  setup.input = report_input("1", sample_values(), "y") + report_input("1", sample_values(), "n");
  // A copy of the sample page has 1078 bytes, so the printer fails near the end of the first.
  setup.printer_fails_after = 1000;
  setup.printer_cause = PrinterCause::out_of_paper;
  const PlayedRun run = play_run_with(setup);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.printed.size(), 1000u);
  // Once a write has failed, the rest of the report must not be tried on the printer.
  EXPECT_EQ(run.printer_writes_after_failure, 0);
  ASSERT_TRUE(run.saved.has_value());
  // Both copies are saved from their first line, with the part already on paper and the part that
  // was not sent.
  EXPECT_EQ(*run.saved, join_crlf(sample_page) + join_crlf(sample_page));
  EXPECT_EQ(run.screen.find("Would you like"), std::string::npos);
  const std::string tail =
      "      I am working........................\r\n"
      "\r\nOut of paper in module QRV100   at address ";
  ASSERT_NE(run.screen.find(tail), std::string::npos) << run.screen;
  EXPECT_TRUE(run.screen.ends_with("\r\nReport saved to test.prn\r\n"));
  // The system log has what the clerk read, on one line.
  ASSERT_EQ(run.logged.size(), 1u);
  EXPECT_TRUE(run.logged[0].starts_with("Out of paper in module QRV100   at address ")) << run.logged[0];
  EXPECT_TRUE(run.logged[0].ends_with("; Report saved to test.prn")) << run.logged[0];
}

TEST(WholeRun, PrinterUnavailableAtTheFirstByte) {
  RunSetup setup;
  setup.input = report_input("1", sample_values(), "n");
  // The first byte already fails, so nothing is on paper, and the saved report must still have all
  // 132 lines.
  setup.printer_fails_after = 0;
  setup.printer_cause = PrinterCause::unavailable;
  const PlayedRun run = play_run_with(setup);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.printed.empty());
  EXPECT_NE(run.screen.find("\r\nDevice unavailable in module QRV100   at address "), std::string::npos);
  ASSERT_TRUE(run.saved.has_value());
  EXPECT_EQ(crlf_lines(*run.saved).size(), 132u);
}

// A run may end straight from the printer, with no screen call between:
// a printer failure still ends it with the failure report.
TEST(WholeRun, QuitRightAfterAPrinterFailureStillReportsIt) {
  RunSetup setup;
  setup.printer_fails_after = 0;
  setup.printer_cause = PrinterCause::out_of_paper;
  // Takes the place of the usual workflow. No prompt or screen output comes after the printed
  // line, so the failure has to be noticed while the run is ending.
  setup.workflow = [] {
    printer_line("printed before the end");
    end_run();
  };
  const PlayedRun run = play_run_with(setup);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.screen.find("\r\nOut of paper in module QRV100   at address "), std::string::npos) << run.screen;
  // An empty optional does not equal any string, so this also checks that something was saved.
  EXPECT_EQ(run.saved, "printed before the end\r\n");
  EXPECT_GE(run.printer_closes, 1);
}

// A signal that asks the run to end while a report prints: nothing more is
// sent, the whole report is kept, and the run ends once it is saved.
TEST(WholeRun, ARequestToEndWhilePrintingKeepsTheWholeReport) {
  RunSetup setup;
  setup.input = report_input("1", sample_values(), "n");
  // The request arrives inside the first copy, which is 1078 bytes long.
  setup.end_requested_after = 1000;
  const PlayedRun run = play_run_with(setup);
  EXPECT_EQ(run.status, 1);
  // Leaves room for a little that is already on its way to the printer. Two whole copies would be
  // 2156 bytes.
  EXPECT_LT(run.printed.size(), 1100u);
  EXPECT_EQ(run.saved, join_crlf(sample_page) + join_crlf(sample_page));
  // The printer did not fail, so no error line with a module and an address stands before the
  // notice.
  EXPECT_TRUE(run.screen.ends_with("      I am working........................\r\n\r\nReport saved to test.prn\r\n"))
      << run.screen;
  EXPECT_TRUE(run.ended_by_request);
  EXPECT_EQ(run.logged, std::vector<std::string>{"Report saved to test.prn"});
}

// The break key pressed while the report prints: the report prints whole,
// and the key is taken at the next prompt, the question.
TEST(WholeRun, ABreakWhilePrintingIsTakenAtTheNextPrompt) {
  RunSetup setup;
  setup.input = report_input("1", sample_values(), "n");
  setup.break_after = 1000;
  const PlayedRun run = play_run_with(setup);
  EXPECT_EQ(run.printed, join_crlf(sample_page) + join_crlf(sample_page));
  // A break, unlike a request to end, does not stop the printer, so there is nothing to keep.
  EXPECT_FALSE(run.saved.has_value());
  EXPECT_EQ(run.status, 0);
  // The input still holds an "n" for this question, but the waiting break is taken first. The run
  // ends on the same line with status 0.
  EXPECT_TRUE(run.screen.ends_with("  Would you like to create another report? *Break*")) << run.screen;
}

// A request to end the run that waits while the report prints ends the run
// only once the clerk has been shown what became of the report, and once the
// system log has the same; the log is given its line after the screen.
struct WaitingRequestCase {
  const char* name;
  // With nullopt the printer works, and the request itself stops the printing.
  std::optional<std::size_t> printer_fails_after;
  // A regular expression, because the address in the message varies.
  std::string ending;  // the screen's bytes after the working notice
  std::string logged;  // the system log's line
};

class RequestWaitingForTheEnding : public ::testing::TestWithParam<WaitingRequestCase> {};

TEST_P(RequestWaitingForTheEnding, EndsTheRunAfterTheEndingIsShownAndLogged) {
  RunSetup setup;
  setup.input = report_input("1", sample_values(), "n");
  setup.printer_fails_after = GetParam().printer_fails_after;
  setup.printer_cause = PrinterCause::not_ready;
  // In the failing case the request comes together with the failure, so that both wait at once; in
  // the other it comes after 1000 bytes.
  if (setup.printer_fails_after) setup.end_requested_with_failure = true;
  else setup.end_requested_after = 1000;
  const PlayedRun run = play_run_with(setup);
  ASSERT_TRUE(run.ended_by_request);
  EXPECT_EQ(run.saved, join_crlf(sample_page) + join_crlf(sample_page));
  const std::string working = "      I am working........................\r\n";
  // What stands before the working notice is left out of the comparison; only the ending matters
  // here.
  const auto notice = run.screen_when_ended.find(working);
  ASSERT_NE(notice, std::string::npos) << run.screen_when_ended;
  // regex_match has to cover all of the remaining text, so one extra line after the ending fails
  // the test.
  EXPECT_TRUE(std::regex_match(run.screen_when_ended.substr(notice + working.size()), std::regex(GetParam().ending)))
      << run.screen_when_ended;
  ASSERT_EQ(run.logged_when_ended.size(), 1u);
  EXPECT_TRUE(std::regex_match(run.logged_when_ended[0], std::regex(GetParam().logged))) << run.logged_when_ended[0];
  // Compares the screen as it was when the log got its line with the screen at the end of the run.
  // Had the log come first, the earlier one would lack the ending.
  EXPECT_EQ(run.screen_when_logged, run.screen_when_ended) << "the screen showed the ending before the log had it";
}

INSTANTIATE_TEST_SUITE_P(
    Endings, RequestWaitingForTheEnding,
    ::testing::Values(WaitingRequestCase{"printer_fails_meanwhile", 1000,
                                         "\r\nDevice timeout in module QRV100   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n"
                                         "Report saved to test\\.prn\r\n",
                                         "Device timeout in module QRV100   at address [0-9A-F]{4}:[0-9A-F]{4}; "
                                         "Report saved to test\\.prn"},
                      WaitingRequestCase{"printer_stopped", std::nullopt, "\r\nReport saved to test\\.prn\r\n",
                                         "Report saved to test\\.prn"}),
    case_name);

TEST(WholeRun, ARequestAfterTheLastByteEndsTheRunWithNothingToKeep) {
  RunSetup setup;
  setup.input = report_input("1", sample_values(), "n");
  // Two copies of 1078 bytes: the request comes when the last of the 2156 is out. The report is
  // complete on paper, so no file is saved and the log gets no line.
  setup.end_requested_after = 2 * join_crlf(sample_page).size();
  const PlayedRun run = play_run_with(setup);
  EXPECT_EQ(run.printed, join_crlf(sample_page) + join_crlf(sample_page));
  EXPECT_FALSE(run.saved.has_value());
  EXPECT_TRUE(run.ended_by_request);
  EXPECT_TRUE(run.logged.empty());
}

}  // namespace
}  // namespace qrv::testing
