// The built program in a real terminal emulator (tmux), in a working folder
// of its own whose file "printer" is the program's printer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/event_wait.h"
#include "tests/support/poll_wait.h"
#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace qrv::testing {

namespace fs = std::filesystem;

inline const std::string program = QRV100_BINARY;

inline std::string trimmed(const std::string& line) { return line.substr(0, line.find_last_not_of(' ') + 1); }

// The colour of the text starting at `column` of `row` (0-based).
inline int color_at(const TmuxSession& tmux, int row, int column) { return tmux.cells()[row][column].color; }

// A signal a test sends the program, named for its test, and the status
// the shell then notes: 128 and the signal's number.
struct SignalCase {
  const char* name;
  int signal_number;
  const char* status;
};

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work = fresh_work_directory("qrv-terminal");
    printer = work / PRINTER_NAME;
    std::ofstream create(printer);
  }
  void TearDown() override { fs::remove_all(work); }
  // The program run by sh, which notes the terminal's modes before and
  // after, then stays so that the terminal can be looked at; `before_run`
  // and `after_run` are shell commands run first and right after it.
  std::string wrapped(const std::string& before_run = "true", const std::string& after_run = "true") const {
    const std::string dir = shell_quote(work.string());
    return "cd " + dir + " && stty -g > before && " + before_run + " && " + shell_quote(program) +
           "; echo $? > status; " + after_run + "; stty -g > modes; mv modes after; sleep 60";
  }
  // An interactive bash in the working folder, with "$ " as its prompt.
  std::string interactive_shell() const {
    return "cd " + shell_quote(work.string()) + " && env PS1='$ ' bash --norc --noprofile -i";
  }
  // The program started at the shell's prompt, up to its menu.
  static void start_from_the_shell(const TmuxSession& tmux) {
    ASSERT_TRUE(tmux.wait_for_text("$"));
    tmux.type(shell_quote(program));
    tmux.press("Enter");
    ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  }
  // Until the program started from the shell has ended: keys typed before
  // are the program's, and thrown away with it.
  static void await_end_of_program(const TmuxSession& tmux) {
    std::istringstream in_the_pane(
        command_output("pgrep -s " + std::to_string(tmux.pane_pid()) + " -f " + shell_quote(program)));
    for (pid_t running; in_the_pane >> running;) ASSERT_TRUE(await_end_of(running));
  }
  std::string file(const std::string& name) const { return read_file(work / name); }
  void expect_terminal_given_back(const std::string& status) const {
    ASSERT_TRUE(await_file(work / "after"));  // moved there whole
    EXPECT_EQ(file("status"), status + "\n");
    EXPECT_FALSE(file("before").empty());
    EXPECT_EQ(file("after"), file("before"));
  }
  static void open_form(const TmuxSession& tmux) {
    ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
    tmux.type("1");
    tmux.press("Enter");
    ASSERT_TRUE(tmux.wait_for_text("Vendor Name"));
  }
  // Keys typed before the prompt's pause are thrown away: the key goes once
  // the program waits for it.
  static void answer_closing_prompt(const TmuxSession& tmux) {
    ASSERT_TRUE(tmux.wait_for_text("Hit any key to return to system"));
    ASSERT_TRUE(await_polling(tmux.child_pid()));
    tmux.type("x");
  }
  void answer_menu_and_form(const TmuxSession& tmux) const {
    open_form(tmux);
    type_field_values(tmux, "value ");
    ASSERT_TRUE(tmux.wait_for_question());
  }

  fs::path work;
  fs::path printer;  // the program's printer: "printer" in the working folder
};

}  // namespace qrv::testing
