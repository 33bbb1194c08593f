// The built program on terminals other than an xterm-like one, as terminfo
// describes them: terminals that cannot place the cursor, the Linux
// console's Ctrl-Break, and GNU screen, which erases to its own background.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "tests/terminal_fixture.h"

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
  for (int field = 2; field <= 15; ++field) tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for_text("Would you like to create another report?"));
  tmux.type("n");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for([this](const auto&) { return fs::exists(work / "status"); }));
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
                         [](const auto& test_case) { return std::string(test_case.param.name); });
// clang-format on

TEST_F(TerminalTest, CtrlBreakOfTheLinuxConsoleIsTheBreakKey) {
  TmuxSession tmux(wrapped("export TERM=linux"));
  open_form(tmux);
  tmux.type("Acme");
  tmux.type("\x1b[P");  // Ctrl-Break (and Pause) on the Linux console
  ASSERT_TRUE(tmux.wait_for_text("  Vendor Name           :  Acme*Break*"));
  answer_closing_prompt(tmux);
  expect_terminal_given_back(tmux, "0");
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
  for (int field = 1; field <= 15; ++field) {
    tmux.type("value " + std::to_string(field));
    tmux.press("Enter");
  }
  ASSERT_TRUE(tmux.wait_for_text("Would you like to create another report?"));
  all_black("question");
  tmux.type("y");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  all_black("menu after the question");
  tmux.type("q");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for([this](const auto&) { return fs::exists(work / "status"); }));
  EXPECT_EQ(file("status"), "0\n");
}

}  // namespace
}  // namespace qrv::testing
