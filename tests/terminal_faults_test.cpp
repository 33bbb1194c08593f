// The built program in tmux against what a clerk's terminal does to it: a
// window too small, keys typed ahead of the end, a terminal left
// non-blocking by another program.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "tests/terminal_fixture.h"

namespace qrv::testing {
namespace {

const std::string too_small = "Please make this terminal at least 80 columns by 25 rows.";

std::string count_printed_lines(const fs::path& printer) {
  const std::string page = read_file(printer);
  return std::to_string(std::count(page.begin(), page.end(), '\n'));
}

// The keys of one report: kind 1, fifteen values, and `answer`.
void type_report(const TmuxSession& tmux, const std::string& answer) {
  tmux.type("1");
  tmux.press("Enter");
  for (int field = 1; field <= 15; ++field) {
    tmux.type("v" + std::to_string(field));
    tmux.press("Enter");
  }
  tmux.type(answer);
  tmux.press("Enter");
}

// Time for a run that wrongly took the keys to act on them.
void let_keys_act() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

TEST_F(TerminalTest, KeysWaitWhileTheTerminalIsTooSmall) {
  TmuxSession tmux(wrapped(), 80, 24);
  ASSERT_TRUE(tmux.wait_for_text(too_small));
  type_report(tmux, "n");
  let_keys_act();
  EXPECT_EQ(read_file(printer), "") << "nothing happens that the clerk cannot see";
  EXPECT_FALSE(fs::exists(work / "status"));
  tmux.resize(80, 25);
  expect_terminal_given_back(tmux, "0");
  EXPECT_EQ(count_printed_lines(printer), "132");
}

TEST_F(TerminalTest, TheBreakKeyWaitsForTheTerminalToFit) {
  TmuxSession tmux(wrapped(), 80, 24);
  ASSERT_TRUE(tmux.wait_for_text(too_small));
  tmux.press("C-c");
  let_keys_act();
  EXPECT_FALSE(fs::exists(work / "status"));
  tmux.resize(80, 25);
  ASSERT_TRUE(tmux.wait_for_text("Hit any key to return to system"));
  EXPECT_EQ(tmux.lines()[22], " *Break*");
  answer_closing_prompt(tmux);
  expect_terminal_given_back(tmux, "0");
}

// The terminal shrinks while the printer stalls, then the printer fails: the
// closing prompt waits for the terminal to fit, and shows the failure then.
TEST_F(TerminalTest, TheFailureReportShowsOnceTheTerminalFitsAgain) {
  fs::remove(printer);
  ASSERT_EQ(mkfifo(printer.c_str(), 0600), 0);
  const int reader = open(printer.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GE(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  TmuxSession tmux(wrapped());
  open_form(tmux);
  for (int field = 1; field <= 15; ++field) {
    tmux.type(std::string(200, 'x'));
    tmux.press("Enter");
  }
  ASSERT_TRUE(tmux.wait_for_text("I am working"));
  tmux.resize(70, 20);
  ASSERT_TRUE(tmux.wait_for_text(too_small));
  ASSERT_TRUE(await_polling(tmux.child_pid()));  // the printer timed out: the prompt waits
  tmux.type("x");
  let_keys_act();
  EXPECT_FALSE(fs::exists(work / "status")) << "no key is taken while the screen does not show";
  tmux.resize(80, 25);
  ASSERT_TRUE(tmux.wait_for_text("Device timeout in module QRV100"));
  EXPECT_TRUE(tmux.wait_for_text("Report saved to /"));
  expect_terminal_given_back(tmux, "1");  // the key typed while small answered the prompt
  EXPECT_EQ(saved_reports(work).size(), 1u);
  close(reader);
}

// Keys pasted past the answer that ends the run are not the shell's.
TEST_F(TerminalTest, KeysTypedAheadOfTheEndDoNotReachTheShell) {
  TmuxSession tmux(interactive_shell());
  start_from_the_shell(tmux);
  std::string paste = "1\r";
  for (int field = 1; field <= 15; ++field) paste += "v" + std::to_string(field) + "\r";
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
      "python3 -c 'import fcntl, os; fcntl.fcntl(0, fcntl.F_SETFL, fcntl.fcntl(0, fcntl.F_GETFL) | os.O_NONBLOCK)'";
  const std::string note_flags =
      "python3 -c 'import fcntl, os; print(bool(fcntl.fcntl(0, fcntl.F_GETFL) & os.O_NONBLOCK))' > flags";
  TmuxSession tmux(wrapped(set_non_blocking, note_flags));
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  for (int report = 0; report < 3; ++report) {
    type_report(tmux, "y");
    ASSERT_TRUE(tmux.wait_for([](const auto& lines) { return trimmed(lines[4]) == " Please select type of damage"; }));
  }
  tmux.type("q");
  tmux.press("Enter");
  expect_terminal_given_back(tmux, "0");
  EXPECT_EQ(count_printed_lines(printer), "396");
  EXPECT_EQ(file("flags"), "True\n");
}

}  // namespace
}  // namespace qrv::testing
