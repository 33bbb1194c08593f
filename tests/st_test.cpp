// The program in a real st, which sends ESC [ P for Delete until its keypad
// is put in application mode: every editing key, Delete among them, edits
// the line as its label says.
#include <gtest/gtest.h>

#include "tests/support/terminal_fixture.h"
#include "tests/support/x_display.h"
#include "workflow/field_table.h"

namespace qrv::testing {
namespace {

TEST_F(TerminalTest, StsEditingKeysEditTheLine) {
  if (!x_display_available("st")) GTEST_SKIP() << "needs Xvfb, st and xdotool (xvfb, stterm, xdotool)";
  // The shell records its own pid in `shell` before it starts the program as its child, so the
  // program is found below by its parent's pid. The sleep keeps the shell running once the status
  // is written.
  std::ofstream(work / "session.sh") << "echo $$ > " << shell_quote((work / "shell").string()) << "\n"
                                     << "cd " << shell_quote(work.string()) << " && TERM=st-256color "
                                     << shell_quote(program) << "; echo $? > status; sleep 60\n";
  XDisplay display;
  const std::string window = display.open_window(
      {"st", "-t", "qrv-st-session", "-g", "80x25", "-e", "sh", (work / "session.sh").string()}, "qrv-st-session");
  ASSERT_FALSE(window.empty());
  std::string pid;
  ASSERT_TRUE(await_condition([&] {
    if (!fs::exists(work / "shell")) return false;
    pid = command_output("pgrep -P " + trimmed(file("shell").substr(0, file("shell").find('\n'))));
    return !pid.empty();
  }));
  const int program_pid = std::stoi(pid);
  ASSERT_TRUE(await_polling(program_pid)) << "at the menu";
  display.type(window, "1");
  display.press(window, "Return");
  display.type(window, "ABCDEF");
  // Typing overwrites until Insert is pressed: Home and x make xBCDEF, End and BackSpace leave
  // xBCDE, two Lefts reach the D, and the y's then go in before it, giving xBCyyDE. Delete takes
  // the D, leaving the xBCyyE expected below.
  for (const char* key : {"Home", "x", "End", "BackSpace", "Left", "Left", "Insert", "y", "y", "Delete", "Up"})
    display.press(window, key);
  for (std::size_t field = 1; field <= report_field_count; ++field) display.press(window, "Return");
  display.type(window, "n");
  display.press(window, "Return");
  // The shell writes the status only after the program has ended, so the program is done with the
  // printer file before it is read.
  ASSERT_TRUE(await_line_in(work / "status"));
  EXPECT_EQ(file("status"), "0\n");
  EXPECT_NE(read_file(printer).find("     Vendor Name         : xBCyyE\r\n"), std::string::npos)
      << read_file(printer).substr(0, 1000);
}

}  // namespace
}  // namespace qrv::testing
