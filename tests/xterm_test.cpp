// The program in a real xterm: in its VT52 mode (TERM=vt52) and without
// colours (-cm, TERM=vt220), a whole session drawn in the entry's own
// strings and read back as xterm shows it.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/named_case.h"
#include "tests/support/terminal_fixture.h"
#include "tests/support/xterm_session.h"
#include "workflow/field_table.h"

namespace qrv::testing {
namespace {

// One run of the session in one terminal mode: the xterm options and TERM to start with, and the
// field value the editing keys must leave behind.
struct XtermCase {
  const char* name;
  std::vector<std::string> options;
  const char* term;
  bool vt52;
  const char* edited;  // "ABCDEF" after the editing keys
};

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Matches a whole line after trimming, not a part of one, so a field that already holds a value
// does not pass for an empty one.
bool has_line(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&text](const std::string& line) { return trimmed(line) == text; });
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the struct's bytes.
void PrintTo(const XtermCase& xterm_case, std::ostream* out) { *out << xterm_case.name; }

class InXterm : public TerminalTest, public ::testing::WithParamInterface<XtermCase> {};

TEST_P(InXterm, ShowsTheWholeSession) {
  if (!xterm_available()) GTEST_SKIP() << "needs Xvfb, xterm and xdotool (xvfb, xterm, xdotool)";
  const XtermCase& xterm_case = GetParam();
  // The shell writes the program's exit status to a file once it ends, and the sleep keeps the
  // shell running afterwards.
  XtermSession xterm(
      work, xterm_case.options,
      "TERM=" + std::string(xterm_case.term) + " " + shell_quote(program) + "; echo $? > status; sleep 60",
      xterm_case.vt52);
  ASSERT_TRUE(xterm.wait_for([](const auto& lines) {
    return lines.size() >= 22 && lines[0] == "Another Fine Product From:    Zentorra" &&
           lines[19] == " (1) Visible Damage" && lines[21] == " (Q) Quit";
  })) << "no menu:\n"
      << joined(xterm.lines());
  xterm.type("1");
  xterm.press("Return");
  ASSERT_TRUE(xterm.wait_for([](const auto& lines) { return has_line(lines, "  Vendor Name           :"); }))
      << "no form:\n"
      << joined(xterm.lines());
  // The wrong "x" is taken back before the "e", so "Acme" appears only if xterm's BackSpace
  // reaches the program as an erasing key.
  xterm.type("Acmx");
  xterm.press("BackSpace");
  xterm.type("e");
  ASSERT_TRUE(xterm.wait_for([](const auto& lines) { return has_line(lines, "  Vendor Name           :  Acme"); }))
      << "no typed value:\n"
      << joined(xterm.lines());
  xterm.press("Return");
  // The editing keys, as xterm sends them in the mode the entry put it in.
  xterm.type("ABCDEF");
  // Home and x overwrite the A, End and BackSpace drop the F: "xBCDE". Two Lefts reach the D,
  // Insert switches to inserting, so y y gives "xBCyyDE", and Delete removes the D: "xBCyyE". Up
  // and F1 must change nothing.
  for (const char* key : {"Home", "x", "End", "BackSpace", "Left", "Left", "Insert", "y", "y", "Delete", "Up", "F1"})
    xterm.press(key);
  // The first field was entered above, so the count starts at 2; the first Return here enters the
  // edited value.
  for (std::size_t field = 2; field <= report_field_count; ++field) xterm.press("Return");
  ASSERT_TRUE(xterm.wait_for([](const auto& lines) {
    return has_line(lines, "  Would you like to create another report?");
  })) << "no question:\n"
      << joined(xterm.lines());
  xterm.type("n");
  xterm.press("Return");
  // The status line appears only after the program has ended, so the report is read when nothing
  // more will be written to it by the program.
  ASSERT_TRUE(await_line_in(work / "status"));
  EXPECT_EQ(file("status"), "0\n");
  EXPECT_NE(read_file(printer).find("     Vendor Name         : Acme\r\n"), std::string::npos);
  EXPECT_NE(read_file(printer).find(std::string("     Vendor #            : ") + xterm_case.edited + "\r\n"),
            std::string::npos)
      << read_file(printer).substr(0, 1000);
}

INSTANTIATE_TEST_SUITE_P(Modes, InXterm,
                         ::testing::Values(XtermCase{"vt52_mode", {}, "vt52", true, "xBCyyE"},
                                           XtermCase{"without_colour", {"-cm"}, "vt220", false, "xBCyyE"}),
                         case_name);

}  // namespace
}  // namespace qrv::testing
