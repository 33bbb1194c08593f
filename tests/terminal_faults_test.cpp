// The built program in tmux against what a clerk's terminal does to it: a
// window too small, keys typed ahead of the end, a terminal left
// non-blocking by another program.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/named_case.h"
#include "tests/support/terminal_fixture.h"
#include "workflow/field_table.h"

namespace qrv::testing {
namespace {

const std::string too_small = "Please make this terminal at least 80 columns by 24 rows.";

std::string count_printed_lines(const fs::path& printer) {
  const std::string page = read_file(printer);
  return std::to_string(std::count(page.begin(), page.end(), '\n'));
}

// The keys of one report: kind 1, a value for each field, and `answer`.
void type_report(const TmuxSession& tmux, const std::string& answer) {
  tmux.type("1");
  tmux.press("Enter");
  type_field_values(tmux);
  tmux.type(answer);
  tmux.press("Enter");
}

// Bytes typed into the pane that its program has not read yet.
int unread_input(const TmuxSession& tmux) {
  const int tty = open(tmux.pane_tty().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  int unread = -1;
  if (tty >= 0 && ioctl(tty, TIOCINQ, &unread) != 0) unread = -1;
  if (tty >= 0) close(tty);
  return unread;
}

// Until the program has read every key typed and waits again, blocked in
// poll with nothing left to read, on two looks in a row (tmux may still be
// passing the last key on at the first).
void let_keys_act(const TmuxSession& tmux) {
  int settled = 0;
  await_condition(
      [&] {
        settled = unread_input(tmux) == 0 && await_polling(tmux.child_pid()) ? settled + 1 : 0;
        return settled == 2;
      },
      std::chrono::milliseconds(20000), std::chrono::milliseconds(25));
  EXPECT_EQ(unread_input(tmux), 0) << "the program reads what is typed";
}

TEST_F(TerminalTest, AWholeReportAtEightyByTwentyFour) {
  TmuxSession tmux(wrapped(), screen_columns, scrolling_rows);
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  EXPECT_EQ(tmux.lines()[0], "Another Fine Product From:    Zentorra");
  EXPECT_EQ(trimmed(tmux.lines()[21]), " (Q) Quit");
  EXPECT_EQ(color_at(tmux, 21, 1), 11);
  tmux.type("1");
  ASSERT_TRUE(tmux.wait_for([](const auto& lines) { return trimmed(lines[23]) == " 1"; }));
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for_text("Vendor Name"));
  EXPECT_EQ(trimmed(tmux.lines()[0]), "                         Quorvane");
  EXPECT_EQ(trimmed(tmux.lines()[4]), "  Vendor Name           :");
  type_field_values(tmux);
  ASSERT_TRUE(tmux.wait_for_question());
  tmux.type("n");
  tmux.press("Enter");
  expect_terminal_given_back("0");
  EXPECT_EQ(count_printed_lines(printer), "132");
}

// Keys typed while the clerk cannot see the screen act on nothing: they
// are thrown away, and the run goes on from the screen the clerk then sees.
TEST_F(TerminalTest, KeysTypedWhileTheTerminalIsTooSmallAreThrownAway) {
  TmuxSession tmux(wrapped(), 60, 20);
  ASSERT_TRUE(tmux.wait_for_text("Please make this terminal at least 80"));
  type_report(tmux, "n");
  let_keys_act(tmux);
  EXPECT_EQ(read_file(printer), "") << "nothing happens that the clerk cannot see";
  EXPECT_FALSE(fs::exists(work / "status"));
  tmux.resize(screen_columns, screen_rows);
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  let_keys_act(tmux);
  EXPECT_EQ(trimmed(tmux.lines()[23]), "") << "no key replayed at the menu";
  tmux.type("q");
  tmux.press("Enter");
  expect_terminal_given_back("0");
  EXPECT_EQ(read_file(printer), "");
}

TEST_F(TerminalTest, TheBreakKeyEndsARunOnATerminalTooSmall) {
  TmuxSession tmux(wrapped(), 60, 20);
  ASSERT_TRUE(tmux.wait_for_text("Please make this terminal at least 80"));
  tmux.type("1");
  tmux.press("C-c");
  ASSERT_TRUE(tmux.wait_for_text("*Break*"));
  answer_closing_prompt(tmux);
  expect_terminal_given_back("0");
  EXPECT_EQ(read_file(printer), "");
}

// The break key typed while the program was busy (its opening notes) and
// the terminal too small is not thrown away with the other keys.
TEST_F(TerminalTest, ABreakKeyTypedWhileTooSmallOutlivesTheResize) {
  TmuxSession tmux(wrapped(), 60, 20);
  ASSERT_TRUE(tmux.wait_for_text("Please make this terminal at least 80"));
  tmux.type("1");
  tmux.press("C-c");
  tmux.resize(screen_columns, screen_rows);
  ASSERT_TRUE(tmux.wait_for_text("*Break*"));
  answer_closing_prompt(tmux);
  expect_terminal_given_back("0");
  EXPECT_EQ(read_file(printer), "");
}

TEST_F(TerminalTest, TheSizeRequestWrapsWholeWords) {
  TmuxSession tmux(wrapped(), 20, 3);
  ASSERT_TRUE(tmux.wait_for_text("columns by 24 rows."));
  const auto lines = tmux.lines();
  EXPECT_EQ(trimmed(lines[0]), "Please make this");
  EXPECT_EQ(trimmed(lines[1]), "terminal at least 80");
  EXPECT_EQ(trimmed(lines[2]), "columns by 24 rows.");
}

// A terminal already too small that changes size again gets the request
// laid out for the width it has now.
TEST_F(TerminalTest, TheSizeRequestFitsEachNewWidth) {
  TmuxSession tmux(wrapped(), 79, 20);
  ASSERT_TRUE(tmux.wait_for_text(too_small));
  tmux.resize(30, 20);
  ASSERT_TRUE(tmux.wait_for([](const auto& lines) { return trimmed(lines[0]) == "Please make this terminal at"; }))
      << tmux.lines()[0];
  const auto lines = tmux.lines();
  EXPECT_EQ(trimmed(lines[1]), "least 80 columns by 24 rows.");
}

// The window shrinks while the break's closing prompt waits: the request
// shows with the break and the prompt under it, and they stay the last
// words above the shell's prompt once the key ends the run.
TEST_F(TerminalTest, TheClosingPromptStaysReadableWhenTheWindowShrinks) {
  TmuxSession tmux(wrapped());
  open_form(tmux);
  tmux.type("Acme");
  tmux.press("C-c");
  ASSERT_TRUE(tmux.wait_for_text("Hit any key to return to system"));
  tmux.resize(60, 20);
  ASSERT_TRUE(tmux.wait_for_text(too_small.substr(0, 40)));
  ASSERT_TRUE(tmux.wait_for_text("Hit any key to return to system")) << "the prompt under the request";
  EXPECT_TRUE(tmux.wait_for_text("*Break*"));
  answer_closing_prompt(tmux);
  expect_terminal_given_back("0");
  const auto lines = tmux.lines();
  const auto prompt = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("Hit any key to return to system") != std::string::npos;
  });
  EXPECT_NE(prompt, lines.end()) << "the prompt still shows once the run ended";
}

// The terminal shrinks while the printer stalls, then the printer fails: the
// failure report and the closing prompt show on the small terminal as text.
TEST_F(TerminalTest, TheFailureReportShowsOnATerminalTooSmall) {
  fs::remove(printer);
  ASSERT_EQ(mkfifo(printer.c_str(), 0600), 0);
  const int reader = open(printer.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GE(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  TmuxSession tmux(wrapped());
  open_form(tmux);
  for (std::size_t field = 1; field <= report_field_count; ++field) {
    tmux.type(std::string(200, 'x'));
    tmux.press("Enter");
  }
  ASSERT_TRUE(tmux.wait_for_text("I am working"));
  tmux.resize(70, 20);
  ASSERT_TRUE(tmux.wait_for_text(too_small));
  ASSERT_TRUE(tmux.wait_for_text("Device timeout in module QRV100"));
  EXPECT_TRUE(tmux.wait_for_text("Report saved to /"));
  answer_closing_prompt(tmux);
  expect_terminal_given_back("1");
  EXPECT_EQ(saved_reports(work).size(), 1u);
  close(reader);
}

class SignalAtTheClosingPrompt : public TerminalTest, public ::testing::WithParamInterface<SignalCase> {};

// The printer failed and the report is saved: while the closing prompt
// waits, a signal that ends a process ends the run at once.
TEST_P(SignalAtTheClosingPrompt, EndsTheRunAfterAPrinterFailure) {
  fs::remove(printer);
  fs::create_symlink("/dev/full", printer);  // out of paper at once
  TmuxSession tmux(wrapped());
  open_form(tmux);
  type_field_values(tmux);
  ASSERT_TRUE(tmux.wait_for_text("Report saved to /"));
  ASSERT_TRUE(tmux.wait_for_text("Hit any key to return to system"));
  ASSERT_TRUE(await_polling(tmux.child_pid()));
  ASSERT_EQ(kill(tmux.child_pid(), GetParam().signal_number), 0);
  ASSERT_TRUE(await_file(work / "after", std::chrono::milliseconds(1000)));
  expect_terminal_given_back(GetParam().status);
  EXPECT_EQ(saved_reports(work).size(), 1u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Signals, SignalAtTheClosingPrompt,
                         ::testing::Values(SignalCase{"term", SIGTERM, "143"}, SignalCase{"hangup", SIGHUP, "129"}),
                         case_name);
// clang-format on

// Keys pasted past the answer that ends the run are not the shell's.
TEST_F(TerminalTest, KeysTypedAheadOfTheEndDoNotReachTheShell) {
  TmuxSession tmux(interactive_shell());
  start_from_the_shell(tmux);
  std::string paste = "1\r";
  for (std::size_t field = 1; field <= report_field_count; ++field) paste += "v" + std::to_string(field) + "\r";
  tmux.type(paste + "n\recho PWNED > FILE\r");
  await_end_of_program(tmux);
  tmux.type("echo status $?");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for_text("status 0"));
  EXPECT_FALSE(fs::exists(work / "FILE"));
  EXPECT_EQ(count_printed_lines(printer), "132");
}

// Another program left the terminal non-blocking: the run waits for it to
// take bytes, and leaves its flags as it found them.
TEST_F(TerminalTest, ANonBlockingTerminalIsWaitedFor) {
  const std::string set_non_blocking =
      "perl -MFcntl -e 'fcntl(STDIN, F_SETFL, fcntl(STDIN, F_GETFL, 0) | O_NONBLOCK) or die'";
  const std::string note_flags =
      "perl -MFcntl -e 'print((fcntl(STDIN, F_GETFL, 0) & O_NONBLOCK) ? \"True\\n\" : \"False\\n\")' > flags";
  TmuxSession tmux(wrapped(set_non_blocking, note_flags));
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  for (int report = 0; report < 3; ++report) {
    type_report(tmux, "y");
    ASSERT_TRUE(tmux.wait_for([](const auto& lines) { return trimmed(lines[4]) == " Please select type of damage"; }));
  }
  tmux.type("q");
  tmux.press("Enter");
  expect_terminal_given_back("0");
  EXPECT_EQ(count_printed_lines(printer), "396");
  EXPECT_EQ(file("flags"), "True\n");
}

}  // namespace
}  // namespace qrv::testing
