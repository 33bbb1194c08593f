// The built program on terminals other than an xterm-like one, as terminfo
// describes them: terminals that cannot place the cursor, the Linux
// console's Ctrl-Break, and GNU screen, which erases to its own background.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "tests/support/named_case.h"
#include "tests/support/terminal_fixture.h"
#include "workflow/field_table.h"

namespace qrv::testing {
namespace {

struct PlainCase {
  const char* name;
  std::string environment;  // for env(1)
};

class PlainTextTerminal : public TerminalTest, public ::testing::WithParamInterface<PlainCase> {};

// script(1) puts the program on a pty of its own and keeps every byte it
// writes; tmux shows what the clerk sees.
TEST_P(PlainTextTerminal, GetsTheScreensAsTextWithTheTypingEchoed) {
  // A terminfo entry that never reads: a FIFO nobody writes to.
  fs::create_directories(work / "terminfo/q");
  ASSERT_EQ(mkfifo((work / "terminfo/q/qrv-fifo").c_str(), 0644), 0);
  const std::string run = "env " + GetParam().environment + " " + shell_quote(program);
  TmuxSession tmux("cd " + shell_quote(work.string()) + " && script -qfec " + shell_quote(run) +
                   " typescript; echo $? > status; sleep 60");
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  tmux.type("1");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for_text("Vendor Name"));
  tmux.type("Acmx");
  tmux.press("BSpace");
  tmux.type("e");
  tmux.press("Enter");
  for (std::size_t field = 2; field <= report_field_count; ++field) tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for_question());
  tmux.type("n");
  tmux.press("Enter");
  ASSERT_TRUE(await_line_in(work / "status"));
  EXPECT_EQ(file("status"), "0\n");
  EXPECT_TRUE(tmux.wait_for_text("  Vendor Name           :  Acme"));

  std::string output = file("typescript");
  output.erase(0, output.find('\n') + 1);  // script's own first line
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << "no escape sequence";
  std::erase(output, '\r');  // the line ends as the pty's output processing made them
  EXPECT_NE(output.find(" (Q) Quit            \n\n 1\n"), std::string::npos) << output;
  EXPECT_NE(output.find("  Vendor Name           :  Acmx\b \be\n"), std::string::npos) << output;
  EXPECT_NE(read_file(printer).find("     Vendor Name         : Acme\r\n"), std::string::npos);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terms, PlainTextTerminal,
                         ::testing::Values(PlainCase{"dumb", "TERM=dumb"},
                                           PlainCase{"unknown", "TERM=qrv-no-such-terminal"},
                                           PlainCase{"unset", "-u TERM"},
                                           PlainCase{"entry_that_never_reads", "TERMINFO=terminfo TERM=qrv-fifo"}),
                         case_name);
// clang-format on

// Terminals with eight colours or none, and without a way to hide the
// cursor or set a scroll region: the screens are drawn with what the entry
// has. The bright colours show as bold on eight colours (cyan, bold, for
// the title's light cyan), the intensity alone as bold without colours;
// nothing the entry lacks is sent.
struct EntryCase {
  const char* name;
  const char* term;
  int title_color;                     // -1: the terminal's own
  std::vector<std::string> forbidden;  // sequences the entry does not have
};

void PrintTo(const EntryCase& entry, std::ostream* out) { *out << entry.name; }

class DrawnWithTheEntry : public TerminalTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(DrawnWithTheEntry, ShowsIntensityAndSendsNothingItLacks) {
  const std::string run = "env TERM=" + std::string(GetParam().term) + " " + shell_quote(program);
  TmuxSession tmux("cd " + shell_quote(work.string()) + " && script -qfec " + shell_quote(run) +
                   " typescript; echo $? > status; sleep 60");
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  const auto cells = tmux.cells();
  EXPECT_TRUE(cells[0][0].bold) << "the title, light cyan";
  EXPECT_EQ(cells[0][0].color, GetParam().title_color);
  EXPECT_FALSE(cells[4][0].bold) << "the rule, cyan";
  EXPECT_TRUE(cells[6][23].bold) << "** Quorvane **, bright white";
  tmux.type("q");
  tmux.press("Enter");
  ASSERT_TRUE(await_line_in(work / "status"));
  EXPECT_EQ(file("status"), "0\n");
  const std::string bytes = file("typescript");
  for (const std::string& sequence : GetParam().forbidden)
    EXPECT_EQ(bytes.find(sequence), std::string::npos) << "sent " << sequence.substr(1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Entries, DrawnWithTheEntry,
    ::testing::Values(
        // Eight colours: no 90-97.
        EntryCase{"xterm", "xterm", 3, {";90;", ";91;", ";92;", ";93;", ";94;", ";95;", ";96;", ";97;"}},
        // Eight colours, no scroll region, no hidden cursor.
        EntryCase{"ansi", "ansi", 3, {"\x1b[?25", "\x1b[r", ";96;"}},
        // No colours, bold; no hidden cursor.
        EntryCase{"vt100", "vt100", -1, {"\x1b[?25", ";36", ";40m"}},
        EntryCase{"xterm_mono", "xterm-mono", -1, {";36", ";40m"}}),
    case_name);
// clang-format on

// A window larger than the screens, in tmux and in GNU screen with the
// TERM each gives (neither erases in the background colour): nothing of
// the shell stays beside or below the program's 80 x 25 cells.
class LargerWindow : public TerminalTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LargerWindow, KeepsNothingOfTheShell) {
  const bool in_screen = GetParam();
  const fs::path sockets = work / "screens";
  fs::create_directory(sockets);
  fs::permissions(sockets, fs::perms::owner_all);
  std::ofstream(work / "screenrc") << "startup_message off\n";
  // The shell's text fills every row to the last column first.
  const std::string inside = "cd " + shell_quote(work.string()) +
                             " && for row in $(seq 42); do printf '%0132d\\n' 0; done && " + shell_quote(program) +
                             "; echo $? > status; sleep 60";
  const std::string command = in_screen ? "cd " + shell_quote(work.string()) +
                                              " && SCREENDIR=" + shell_quote(sockets.string()) +
                                              " screen -c screenrc sh -c " + shell_quote(inside)
                                        : inside;
  TmuxSession tmux(command, 132, 43);
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  const auto lines = tmux.pane_lines();
  ASSERT_GE(lines.size(), 43u);
  for (std::size_t row = 0; row < lines.size(); ++row)
    EXPECT_EQ(lines[row].find("000"), std::string::npos) << "row " << row + 1 << ": " << lines[row];
  tmux.type("q");
  tmux.press("Enter");
  ASSERT_TRUE(await_line_in(work / "status"));
  EXPECT_EQ(file("status"), "0\n");
}

INSTANTIATE_TEST_SUITE_P(Multiplexers, LargerWindow, ::testing::Values(false, true),
                         [](const auto& test_case) { return test_case.param ? "gnu_screen" : "tmux"; });

TEST_F(TerminalTest, CtrlBreakOfTheLinuxConsoleIsTheBreakKey) {
  TmuxSession tmux(wrapped("export TERM=linux"));
  open_form(tmux);
  tmux.type("Acme");
  tmux.type("\x1b[P");  // Ctrl-Break (and Pause) on the Linux console
  ASSERT_TRUE(tmux.wait_for_text("  Vendor Name           :  Acme*Break*"));
  answer_closing_prompt(tmux);
  expect_terminal_given_back("0");
  EXPECT_EQ(read_file(printer), "");
}

// GNU screen, as it comes, erases to the outer terminal's background: every
// cell of the program's screen must still be black.
TEST_F(TerminalTest, GnuScreenShowsTheBlackBackgroundEverywhere) {
  const fs::path sockets = work / "screens";
  fs::create_directory(sockets);
  fs::permissions(sockets, fs::perms::owner_all);
  std::ofstream(work / "screenrc") << "startup_message off\n";
  const std::string inside =
      "cd " + shell_quote(work.string()) + " && " + shell_quote(program) + "; echo $? > status; sleep 60";
  TmuxSession tmux("cd " + shell_quote(work.string()) + " && SCREENDIR=" + shell_quote(sockets.string()) +
                   " screen -c screenrc sh -c " + shell_quote(inside));
  const auto all_black = [&tmux](const std::string& context) {
    const auto cells = tmux.cells();
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column)
        ASSERT_EQ(cells[row][column].background, 0)
            << context << ": row " << row + 1 << ", column " << column + 1 << " is not on black";
  };
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  all_black("menu");
  tmux.type("1");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for_text("Vendor Name"));
  type_field_values(tmux, "value ");
  ASSERT_TRUE(tmux.wait_for_question());
  all_black("question");
  tmux.type("y");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  all_black("menu after the question");
  tmux.type("q");
  tmux.press("Enter");
  ASSERT_TRUE(await_line_in(work / "status"));
  EXPECT_EQ(file("status"), "0\n");
}

}  // namespace
}  // namespace qrv::testing
