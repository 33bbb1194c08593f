// The terminal the run owns: its modes, its size, reading keys and writing
// the screen. Whatever way the run ends, even by a signal or a crash, the
// terminal's modes are restored and it is left ready for the shell.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qrv {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

class Terminal {
 public:
  // `keyboard_fd` and `screen_fd` are the terminal's, or -1 where standard
  // input or output is redirected. With the keyboard, the terminal goes to
  // raw mode; with only the screen, typed keys are no longer echoed.
  // `flow_control`: the terminal paces the output with XON and XOFF, as its
  // entry says (xon), instead of padding.
  Terminal(int keyboard_fd, int screen_fd, bool flow_control = false);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // All of `bytes` in one write; a terminal that has gone away throws
  // DeviceFailure, and nothing more is written to it.
  void write(std::string_view bytes);
  bool gone() const { return gone_; }
  // What the terminal needs before the shell gets it back (attributes, scroll
  // region, cursor); written by restore(), also from a signal handler.
  void set_give_back(std::string_view bytes);
  // Modes as they were, the give-back bytes written; only the first call acts.
  void restore();

  TerminalSize size() const;
  // True once after the terminal was resized or the run resumed after a stop.
  bool take_redraw_request();

  // Waits for key bytes for at most `wait` (no limit without it), or until a
  // signal; returns how many were read (0 when the wait ended otherwise). A
  // keyboard that has gone away throws DeviceFailure.
  std::size_t read_keys(char* buffer, std::size_t size, std::optional<std::chrono::milliseconds> wait);
  void discard_typeahead();
  // Whether Ctrl is held on the keyboard of the Linux console the terminal
  // is; nullopt on any other terminal.
  std::optional<bool> control_held() const;
  // The screen could not be shown: keys typed until the keyboard next looks
  // were typed without it. True once after a note.
  void note_screen_hidden() { screen_hidden_ = true; }
  bool take_screen_hidden() { return std::exchange(screen_hidden_, false); }
  // Ctrl-Z: the terminal given back while the run is stopped.
  void suspend();

 private:
  int keyboard_fd_;
  int screen_fd_;
  bool gone_ = false;
  bool restored_ = false;
  bool screen_hidden_ = false;
};

}  // namespace qrv
