// The built program inside tmux at the screen's size, on a tmux server of its own:
// keys sent, the screen and its colours captured.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "contract/screen_size.h"

namespace qrv::testing {

struct PaneCell {
  std::string glyph = " ";  // UTF-8
  int color = -1;           // 0-15 as the PC colour, -1 the default
  int background = -1;      // likewise
  bool blink = false;
  bool bold = false;
  bool on_screen = false;  // false past the end of a captured line
};

struct PaneState {
  int cursor_x = 0;
  int cursor_y = 0;
  bool cursor_visible = false;
};

class TmuxSession {
 public:
  // Runs `shell_command` with sh in a new pane, of the screen's size unless told.
  explicit TmuxSession(const std::string& shell_command, int columns = screen_columns, int rows = screen_rows);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  void type(const std::string& literal_text) const;
  void press(const std::string& key_name) const;  // Enter, Home, C-c, ...
  std::vector<std::string> lines() const;         // the screen's rows as text
  std::vector<std::string> pane_lines() const;    // every row of the pane, whatever its size
  std::vector<std::vector<PaneCell>> cells() const;
  PaneState state() const;
  int pane_pid() const;
  // The program the pane's shell runs.
  int child_pid() const;
  std::string pane_tty() const;
  void resize(int columns, int rows) const;

  // Waits until `ready` holds for the screen text, looked at again each
  // time the program in the pane writes; false after `limit`.
  bool wait_for(const std::function<bool(const std::vector<std::string>&)>& ready,
                std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) const;
  bool wait_for_text(const std::string& text, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) const;
  // Waits for the question after a report, its printing done.
  bool wait_for_question(std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) const {
    return wait_for_text("Would you like to create another report?", limit);
  }

 private:
  std::string tmux(const std::string& arguments) const;

  std::string folder_;  // the server's socket and configuration, the test's own
  std::string socket_;
  std::string config_;
  std::string output_;  // what the pane's program writes, as tmux gets it
};

// What `command` (run by sh) writes on standard output.
std::string command_output(const std::string& command);

// Single quotes for sh.
std::string shell_quote(const std::string& text);

// Each field of the form typed as `prefix` and its number (from 1), from
// field `first` to the last, each ended with Enter.
void type_field_values(const TmuxSession& tmux, const std::string& prefix = "v", std::size_t first = 1);

}  // namespace qrv::testing
