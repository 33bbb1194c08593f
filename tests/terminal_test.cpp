// The built program in a real terminal emulator (tmux at 80 x 25): the
// screens and their colours, the cursor, the break key, and the terminal
// given back as it was however the run ends.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/named_case.h"
#include "tests/support/scratch.h"
#include "tests/support/terminal_fixture.h"
#include "tests/support/tmux_session.h"
#include "workflow/field_table.h"

namespace qrv::testing {
namespace {

namespace fs = std::filesystem;

// Rows and columns count from 0 at the top left. The expected text keeps its leading blanks, so
// each check also pins the column where the text begins.
TEST_F(TerminalTest, OpeningScreenAndMenuInTheirColours) {
  TmuxSession tmux(wrapped());
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  const auto lines = tmux.lines();
  EXPECT_EQ(lines[0], "Another Fine Product From:    Zentorra");
  EXPECT_EQ(trimmed(lines[1]), std::string(33, ' ') + MAKER_ADDRESS_1);
  EXPECT_EQ(lines[4], std::string(70, '='));
  EXPECT_EQ(trimmed(lines[6]), std::string(23, ' ') + "** Quorvane **");
  EXPECT_EQ(lines[8], std::string(25, ' ') + "By: Zentorra");
  EXPECT_TRUE(lines[12].starts_with(" Today's date is    :  "));
  EXPECT_TRUE(lines[14].starts_with(" The current time is:  "));
  EXPECT_EQ(trimmed(lines[17]), " Please select type of damage");
  EXPECT_EQ(lines[19], " (1) Visible Damage");
  EXPECT_EQ(trimmed(lines[21]), " (Q) Quit");
  EXPECT_EQ(trimmed(lines[24]), "");
  // The arguments are row, then column, and each column is where that row's text starts: row 1 is
  // probed at 33 because 33 blanks precede the address. A probe to the left of the text would read
  // a blank cell instead.
  EXPECT_EQ(color_at(tmux, 0, 0), 11);
  EXPECT_EQ(color_at(tmux, 1, 33), 11);
  EXPECT_EQ(color_at(tmux, 4, 0), 3);
  EXPECT_EQ(color_at(tmux, 6, 23), 15);
  EXPECT_EQ(color_at(tmux, 8, 25), 9);
  EXPECT_EQ(color_at(tmux, 12, 1), 10);
  EXPECT_EQ(color_at(tmux, 17, 1), 10);
  EXPECT_EQ(color_at(tmux, 19, 1), 11);
  const PaneState state = tmux.state();
  EXPECT_TRUE(state.cursor_visible);
  // The answer is typed one column in, on row 23 of rows 0 to 24. Other tests rely on this place,
  // among them the signal cases and the outside interrupt.
  EXPECT_EQ(state.cursor_x, 1);
  EXPECT_EQ(state.cursor_y, 23);
  tmux.type("q");
  tmux.press("Enter");
  expect_terminal_given_back("0");
  EXPECT_TRUE(tmux.state().cursor_visible);
  // The q was typed on row 23 and is found on row 22, so the screen moved up by exactly one row
  // and was not cleared on exit.
  EXPECT_EQ(tmux.lines()[22], " q") << "the screen is left as it is, the answer's line end scrolled";
}

TEST_F(TerminalTest, TheRestOfTheOpeningScreenFollowsTheSecondNote) {
  // The clock starts before the session does, so the start-up time is counted too. That can only
  // lengthen the measured span, and a slow machine cannot break the lower bound below.
  const auto started = std::chrono::steady_clock::now();
  TmuxSession tmux(wrapped());
  ASSERT_TRUE(tmux.wait_for([](const auto& lines) { return lines[2].find(MAKER_ADDRESS_2) != std::string::npos; }));
  // This read has to land between the second address line and the rule of equals signs, while the
  // notes are still holding back the rest of the screen.
  EXPECT_EQ(tmux.lines()[4], "") << "the notes sound before the rest is drawn";
  ASSERT_TRUE(tmux.wait_for([](const auto& lines) { return lines[4] == std::string(70, '='); }));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::microseconds(962'900));
  tmux.type("q");
  tmux.press("Enter");
  expect_terminal_given_back("0");
}

TEST_F(TerminalTest, TheFormTheQuestionAndThePrintedReport) {
  TmuxSession tmux(wrapped());
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  tmux.type("1");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for_text("Vendor Name"));
  auto lines = tmux.lines();
  EXPECT_EQ(trimmed(lines[0]), std::string(25, ' ') + "Quorvane");
  EXPECT_EQ(color_at(tmux, 0, 25), 7);
  EXPECT_EQ(lines[4], "  Vendor Name           :");
  PaneState state = tmux.state();
  // The label fills columns 0 to 24 with its colon last. Two blanks follow, so every entry begins
  // at column 27.
  EXPECT_EQ(state.cursor_x, 27);
  EXPECT_EQ(state.cursor_y, 4);
  EXPECT_TRUE(state.cursor_visible);
  // The accented letter is sent as its two UTF-8 bytes. The report must hold it as the single byte
  // 0x82, its code page 437 form, which the check on the printed page looks for.
  tmux.type("Acme Fr\xc3\xa9ight");
  ASSERT_TRUE(tmux.wait_for_text("Acme Fr\xc3\xa9ight"));
  EXPECT_EQ(color_at(tmux, 4, 27), 10);
  tmux.press("Enter");
  // Field 1 was filled by hand above, so the helper is told to begin with field 2.
  type_field_values(tmux, "value ", 2);
  ASSERT_TRUE(tmux.wait_for_question());
  lines = tmux.lines();
  EXPECT_EQ(trimmed(lines[2]), "  Would you like to create another report?");
  EXPECT_EQ(color_at(tmux, 2, 2), 13);
  state = tmux.state();
  // The question ends in column 41 and one blank follows, which puts the answer at column 43.
  EXPECT_EQ(state.cursor_x, 43);
  EXPECT_EQ(state.cursor_y, 2);
  // The report is read while the question is still unanswered, so it has to be written out in full
  // before the question appears.
  const std::string page = read_file(printer);
  EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 132);
  EXPECT_NE(page.find("     Vendor Name         : Acme Fr\x82ight\r\n"), std::string::npos);
  tmux.type("n");
  tmux.press("Enter");
  expect_terminal_given_back("0");
}

// The answer is both typed into the program and used as the name of the test case, so it may hold
// only characters that GoogleTest allows in a name: letters, digits and underscores.
struct AnswerCase {
  const char* answer;
  int heading_color;
};

class MenuAfterTheQuestion : public TerminalTest, public ::testing::WithParamInterface<AnswerCase> {};

// An answer that is neither yes nor no also leads back to the menu, but with another heading
// colour. After "y" the heading has the colour of the question itself, 13; after "maybe" it has
// 15.
TEST_P(MenuAfterTheQuestion, HeadingColourFollowsTheAnswer) {
  TmuxSession tmux(wrapped());
  answer_menu_and_form(tmux);
  tmux.type(GetParam().answer);
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  const auto lines = tmux.lines();
  // This menu stands 13 rows higher than on the opening screen: the heading is on row 4 instead of
  // 17, and the first choice on row 6 instead of 19.
  EXPECT_EQ(trimmed(lines[4]), " Please select type of damage");
  EXPECT_EQ(color_at(tmux, 4, 1), GetParam().heading_color);
  EXPECT_EQ(color_at(tmux, 6, 1), 11);
  tmux.type("Q");
  tmux.press("Enter");
  expect_terminal_given_back("0");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Answers, MenuAfterTheQuestion,
                         ::testing::Values(AnswerCase{"y", 13}, AnswerCase{"maybe", 15}),
                         [](const auto& test_case) { return std::string(test_case.param.answer); });
// clang-format on

TEST_F(TerminalTest, EditingKeysAsTheTerminalSendsThem) {
  TmuxSession tmux(wrapped());
  open_form(tmux);
  tmux.type("Acme");
  // These are tmux's key names: IC is Insert and DC is Delete. tmux sends the sequences a real
  // keyboard would, so the program has to decode them.
  for (const char* key : {"Home", "IC"}) tmux.press(key);
  tmux.type("X");
  for (const char* key : {"End", "BSpace", "Left", "DC", "Escape"}) tmux.press(key);
  // Only the outcome of Escape is checked: the row must be back to its bare label, whatever the
  // keys before it left in the field.
  ASSERT_TRUE(tmux.wait_for([](const auto& lines) { return trimmed(lines[4]) == "  Vendor Name           :"; }));
  tmux.type("Zed");
  tmux.press("Tab");
  tmux.type("co");
  // Tab stops count from the start of the field, not of the screen. "Zed" takes 3 cells, Tab fills
  // up to cell 8, and "co" ends at 10, so the cursor is at 27 + 10.
  ASSERT_TRUE(tmux.wait_for_text("Zed     co"));
  EXPECT_EQ(tmux.state().cursor_x, 27 + 10);
  tmux.press("C-c");
  answer_closing_prompt(tmux);
  expect_terminal_given_back("0");
}

TEST_F(TerminalTest, BreakKeyShowsBreakAndTheClosingPrompt) {
  TmuxSession tmux(wrapped());
  open_form(tmux);
  tmux.type("Acme");
  tmux.press("C-c");
  ASSERT_TRUE(tmux.wait_for_text("Hit any key to return to system"));
  const auto lines = tmux.lines();
  // The mark follows the typed text with no blank between, and the closing prompt takes the next
  // row.
  EXPECT_EQ(lines[4], "  Vendor Name           :  Acme*Break*");
  EXPECT_EQ(lines[5], "Hit any key to return to system");
  // These keys arrive while the prompt is already up. Row 5 is read again after the run, so
  // neither they nor the answering key may show there.
  tmux.type("typed too early");
  answer_closing_prompt(tmux);
  expect_terminal_given_back("0");
  // A break in the first field leaves the printer file empty: no partial report is written.
  EXPECT_EQ(read_file(printer), "");
  EXPECT_EQ(tmux.lines()[5], "Hit any key to return to system") << "the key is not echoed";
}

class EndingSignal : public TerminalTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(EndingSignal, GivesTheTerminalBack) {
  TmuxSession tmux(wrapped());
  // The signal must wait until the menu is up, so that the program has already changed the
  // terminal and there is something to give back.
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  ASSERT_EQ(kill(tmux.child_pid(), GetParam().signal_number), 0);
  // The expected status follows the shell's rule of 128 plus the signal number: SIGTERM is 15 and
  // gives 143, and real-time signal 34 gives 162.
  expect_terminal_given_back(GetParam().status);
  const PaneState state = tmux.state();
  EXPECT_TRUE(state.cursor_visible);
  EXPECT_GE(state.cursor_y, 23) << "the shell writes on below the menu";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(SignalCase{"term", SIGTERM, "143"},
                                           SignalCase{"hangup", SIGHUP, "129"},
                                           SignalCase{"quit", SIGQUIT, "131"},
                                           SignalCase{"crash", SIGSEGV, "139"},
                                           SignalCase{"user_1", SIGUSR1, "138"},
                                           SignalCase{"user_2", SIGUSR2, "140"},
                                           SignalCase{"alarm", SIGALRM, "142"},
                                           SignalCase{"virtual_alarm", SIGVTALRM, "154"},
                                           SignalCase{"profiling", SIGPROF, "155"},
                                           SignalCase{"cpu_limit", SIGXCPU, "152"},
                                           SignalCase{"power", SIGPWR, "158"},
                                           SignalCase{"stack_fault", SIGSTKFLT, "144"},
                                           SignalCase{"io", SIGIO, "157"},
                                           SignalCase{"first_real_time", 34, "162"},
                                           SignalCase{"last_real_time", 64, "192"}),
                         case_name);
// clang-format on

TEST_F(TerminalTest, InterruptFromOutsideIsTheBreakKey) {
  TmuxSession tmux(wrapped());
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  ASSERT_EQ(kill(tmux.child_pid(), SIGINT), 0);
  ASSERT_TRUE(tmux.wait_for_text("Hit any key to return to system"));
  // The menu's answer was awaited on row 23. The mark is found on row 22 because the closing
  // prompt below it scrolled the screen up by one.
  EXPECT_EQ(tmux.lines()[22], " *Break*");
  EXPECT_EQ(tmux.lines()[23], "Hit any key to return to system");
  answer_closing_prompt(tmux);
  expect_terminal_given_back("0");
}

// With -F, stty reports on the named terminal, here the pane's, instead of the test's own standard
// input.
std::string stty_of(const std::string& tty, const std::string& flags) {
  return command_output("stty -F " + tty + " " + flags);
}

// Ctrl-Z at an interactive shell: the shell gets a usable terminal while the
// run is stopped, and "fg" brings the run back, redrawn and raw again.
TEST_F(TerminalTest, CtrlZStopsTheRunAndFgRedrawsIt) {
  // Stopping and resuming a job needs a shell with job control, hence an interactive shell here in
  // place of the wrapped run.
  TmuxSession tmux(interactive_shell());
  start_from_the_shell(tmux);
  tmux.press("C-z");
  ASSERT_TRUE(tmux.wait_for_text("Stopped"));
  EXPECT_TRUE(tmux.state().cursor_visible);
  // Clearing first wipes the old menu, so the text awaited next can only come from the program's
  // redraw after fg.
  tmux.type("clear; fg");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for([](const auto& lines) {
    return lines[0] == "Another Fine Product From:    Zentorra" && lines[19] == " (1) Visible Damage";
  }));
  EXPECT_NE(stty_of(tmux.pane_tty(), "-a").find("-icanon"), std::string::npos);
  tmux.type("q");
  tmux.press("Enter");
  // The program must have ended before the next command is typed, or the program would read those
  // keys instead of the shell.
  await_end_of_program(tmux);
  tmux.type("echo status $?");
  tmux.press("Enter");
  // The echoed command line reads "status $?", so only the shell's output can match "status 0".
  EXPECT_TRUE(tmux.wait_for_text("status 0"));
}

// While it runs, a BREAK on the line reaches the program as the terminal's
// mark (a pty carries none: the mark's decoding is the key decoder's test),
// and the line's modes are given back whole.
TEST_F(TerminalTest, TheLineMarksABreakForTheRun) {
  TmuxSession tmux(wrapped());
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  std::string modes = " " + stty_of(tmux.pane_tty(), "-a") + " ";
  // Blanks at both ends and in place of line ends let each mode be matched as a whole word: "
  // parmrk " is not found in "-parmrk".
  std::replace(modes.begin(), modes.end(), '\n', ' ');
  // A leading minus means the mode is off. With isig off, Ctrl-C and Ctrl-Z raise no signal from
  // the line and reach the program as plain bytes.
  for (const char* mode : {" parmrk ", " -brkint ", " -ignbrk ", " -isig "})
    EXPECT_NE(modes.find(mode), std::string::npos) << mode << " in " << modes;
  tmux.type("q");
  tmux.press("Enter");
  expect_terminal_given_back("0");
}

// A terminal whose entry paces the output with XON/XOFF (vt100's xon) is
// sent no padding and keeps that flow control, any key undoing a stray
// Ctrl-S; one without (xterm's) reads Ctrl-S and Ctrl-Q as keys. The modes
// are given back whole.
TEST_F(TerminalTest, FlowControlWhereTheEntrySaysSo) {
  for (const auto& [term, modes_wanted] : {std::pair{"vt100", std::vector<const char*>{" ixon ", " ixany "}},
                                           std::pair{"xterm", std::vector<const char*>{" -ixon "}}}) {
    TmuxSession tmux(wrapped("export TERM=" + std::string(term)));
    ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
    std::string modes = " " + stty_of(tmux.pane_tty(), "-a") + " ";
    std::replace(modes.begin(), modes.end(), '\n', ' ');
    for (const char* mode : modes_wanted) EXPECT_NE(modes.find(mode), std::string::npos) << term << ": " << mode;
    tmux.type("q");
    tmux.press("Enter");
    expect_terminal_given_back("0");
    // Both rounds share the work directory, so the file left by the vt100 round must be gone
    // before the xterm round starts.
    fs::remove(work / "after");
  }
}

TEST_F(TerminalTest, TooSmallATerminalIsAskedToGrowThenRedrawn) {
  TmuxSession tmux(wrapped());
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  // This is below both limits, yet 70 columns still hold the 57 characters of the message on one
  // row, where the search can find it.
  tmux.resize(70, 20);
  ASSERT_TRUE(tmux.wait_for_text("Please make this terminal at least 80 columns by 24 rows."));
  tmux.resize(100, 30);
  ASSERT_TRUE(tmux.wait_for([](const auto& lines) {
    return lines[0] == "Another Fine Product From:    Zentorra" && lines[19] == " (1) Visible Damage";
  }));
  tmux.type("q");
  tmux.press("Enter");
  expect_terminal_given_back("0");
}

TEST_F(TerminalTest, RedirectedInputIsShownOnTheTerminalScreen) {
  // One line answers the menu, one line goes to each field, and one answers the question. "Acme"
  // and "Last" are the first and last fields, hence the count less 2 for the empty ones between.
  // The text serves as printf's format, so a percent sign or backslash in it would not arrive
  // unchanged.
  const std::string input = "2\nAcme\n" + std::string(report_field_count - 2, '\n') + "Last\nn\n";
  // The status of a pipeline is that of its last command, so the file records the program's and
  // not printf's. The sleep keeps the session open, so the screen can still be read after the
  // program ends.
  TmuxSession tmux("cd " + shell_quote(work.string()) + " && printf " + shell_quote(input) + " | " +
                   shell_quote(program) + "; echo $? > status; sleep 60");
  ASSERT_TRUE(await_line_in(work / "status"));
  EXPECT_EQ(file("status"), "0\n");
  EXPECT_EQ(trimmed(tmux.lines()[2]), "  Would you like to create another report? n");
  EXPECT_EQ(color_at(tmux, 2, 2), 13);
  EXPECT_NE(read_file(printer).find("     Vendor Name         : Acme\r\n"), std::string::npos);
}

TEST_F(TerminalTest, RedirectedOutputTakesTheTypedLines) {
  TmuxSession tmux("cd " + shell_quote(work.string()) + " && " + shell_quote(program) +
                   " > log; echo $? > status; sleep 60");
  // The menu goes to the file and not to the screen, so the file is what has to be watched before
  // typing.
  ASSERT_TRUE(await_file(work / "log", [this] { return file("log").find(" (Q) Quit") != std::string::npos; }));
  // Backspace takes off the second letter t, so "wat" and then "ter" give "water". The log must
  // hold only the finished word.
  tmux.type("wat");
  tmux.press("BSpace");
  tmux.type("ter");
  tmux.press("Enter");
  // One Enter per field leaves the whole form empty, and the report is still printed.
  for (std::size_t field = 1; field <= report_field_count; ++field) tmux.press("Enter");
  tmux.type("N");
  tmux.press("Enter");
  ASSERT_TRUE(await_line_in(work / "status"));
  EXPECT_EQ(file("status"), "0\n");
  const std::string log = file("log");
  EXPECT_NE(log.find(" (Q) Quit            \r\n\r\n water\r\n"), std::string::npos) << log;
  EXPECT_TRUE(log.ends_with("  Would you like to create another report? N\r\n"));
  // Output sent to a file must be plain text, without a single escape character for colour or
  // cursor movement.
  EXPECT_EQ(log.find('\x1b'), std::string::npos);
  EXPECT_NE(read_file(printer).find("WATER DAMAGE REPORT"), std::string::npos);
}

}  // namespace
}  // namespace qrv::testing
