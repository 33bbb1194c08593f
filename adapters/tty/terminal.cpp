#include "tty/terminal.h"

#include <linux/keyboard.h>
#include <linux/tiocl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "contract/screen_size.h"
#include "device_interfaces/device_outcomes.h"
#include "signals/run_signals.h"
#include "signals/terminal_signals.h"
#include "tty/byte_streams.h"
#include "tty/short_time_slices.h"

namespace qrv {

namespace {

// Shared with the signal handlers, so plain data and async-signal-safe calls.
struct Shared {
  int mode_fd = -1;  // the descriptor whose modes were changed
  int keyboard_fd = -1;
  int screen_fd = -1;
  termios saved{};
  termios active{};
  volatile std::sig_atomic_t changed = 0;
  char give_back[128] = {};
  volatile std::sig_atomic_t give_back_length = 0;
  volatile std::sig_atomic_t redraw = 0;
} shared;

void leave_terminal() {
  if (!shared.changed) return;
  shared.changed = 0;
  // Keys typed ahead for the program are not for the shell.
  if (shared.keyboard_fd >= 0) tcflush(shared.keyboard_fd, TCIFLUSH);
  tcsetattr(shared.mode_fd, TCSADRAIN, &shared.saved);
  if (shared.screen_fd < 0 || shared.give_back_length == 0) return;
  [[maybe_unused]] const auto ignored =
      ::write(shared.screen_fd, shared.give_back, static_cast<std::size_t>(shared.give_back_length));
}

void enter_terminal() {
  if (shared.mode_fd < 0) return;
  tcsetattr(shared.mode_fd, TCSADRAIN, &shared.active);
  shared.changed = 1;
}

void on_stop(int) {
  const bool was_changed = shared.changed;
  run_signal_cleanups();  // the speaker silent and the terminal the shell's while stopped
  stop_until_continued(on_stop);
  if (was_changed) enter_terminal();
  shared.redraw = 1;
  wake_from_signal();
}

void on_continue(int) {
  enter_terminal();
  shared.redraw = 1;
  wake_from_signal();
}

void on_resize(int) {
  shared.redraw = 1;
  wake_from_signal();
}

}  // namespace

Terminal::Terminal(int keyboard_fd, int screen_fd, bool flow_control)
    : keyboard_fd_(keyboard_fd), screen_fd_(screen_fd) {
  shared.screen_fd = screen_fd;
  shared.keyboard_fd = keyboard_fd;
  shared.mode_fd = keyboard_fd >= 0 ? keyboard_fd : screen_fd;
  if (shared.mode_fd >= 0 && tcgetattr(shared.mode_fd, &shared.saved) == 0) {
    shared.active = shared.saved;
    // Each key as it is typed (ICANON), shown only as the screens draw it
    // (ECHO).
    shared.active.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    if (keyboard_fd >= 0) {
      ask_for_short_time_slices();
      // Ctrl-C, Ctrl-Z and Ctrl-\ are keys the program reads, not signals
      // (ISIG); Ctrl-V and Ctrl-O pass as typed (IEXTEN).
      shared.active.c_lflag &= ~static_cast<tcflag_t>(ISIG | IEXTEN);
      // Ctrl-S and Ctrl-Q are keys, not flow control (IXON); Enter and
      // Ctrl-J arrive as sent, neither turned into the other nor dropped
      // (ICRNL, INLCR, IGNCR); the eighth bit stays, for the PC's upper
      // half (ISTRIP).
      shared.active.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
      // Unless the terminal paces the output with them: then any key
      // after a stray Ctrl-S lets the output go on, and is read (IXANY).
      if (flow_control) shared.active.c_iflag |= IXON | IXANY;
      // A BREAK on the line (a serial terminal's Break key, the Linux
      // console's Ctrl-Break) is the break key: read as the bytes FF 00 00
      // (PARMRK, a typed FF doubled), neither dropped (IGNBRK) nor made a
      // SIGINT that flushes what was typed (BRKINT), nor a NUL like
      // Ctrl-Space's.
      shared.active.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT);
      shared.active.c_iflag |= PARMRK;
    }
    // A read returns as soon as one byte is there, and waits for it.
    shared.active.c_cc[VMIN] = 1;
    shared.active.c_cc[VTIME] = 0;
    enter_terminal();
  } else {
    shared.mode_fd = -1;
  }
  set_signal_cleanup(CleanupSlot::terminal, leave_terminal);
  install_terminal_signals({.stop = on_stop, .resume = on_continue, .resize = on_resize});
}

Terminal::~Terminal() { restore(); }

void Terminal::write(std::string_view bytes) {
  if (!gone_ && write_all(screen_fd_, bytes)) return;
  gone_ = true;
  throw DeviceFailure{device_io_error};
}

void Terminal::set_give_back(std::string_view bytes) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  const std::size_t length = std::min(bytes.size(), sizeof shared.give_back);
  std::memcpy(shared.give_back, bytes.data(), length);
  shared.give_back_length = static_cast<std::sig_atomic_t>(length);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void Terminal::restore() {
  if (restored_) return;
  restored_ = true;
  if (gone_) shared.give_back_length = 0;
  leave_terminal();
  set_signal_cleanup(CleanupSlot::terminal, nullptr);
  remove_terminal_signals();
}

TerminalSize Terminal::size() const {
  winsize size{};
  if (screen_fd_ < 0 || ioctl(screen_fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
    return TerminalSize{screen_columns, screen_rows};  // a terminal that does not say is taken as the PC's
  return TerminalSize{size.ws_col, size.ws_row};
}

bool Terminal::take_redraw_request() {
  if (!shared.redraw) return false;
  shared.redraw = 0;
  return true;
}

std::size_t Terminal::read_keys(char* buffer, std::size_t size, std::optional<std::chrono::milliseconds> wait) {
  const int timeout = wait ? static_cast<int>(wait->count()) : -1;
  pollfd waits[2] = {{keyboard_fd_, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
  const int ready = poll(waits, signal_wake_fd() >= 0 ? 2 : 1, timeout);
  if (ready <= 0) return 0;
  if (waits[1].revents & POLLIN) drain_signal_wakes();
  if (!(waits[0].revents & (POLLIN | POLLHUP | POLLERR))) return 0;
  const ssize_t count = ::read(keyboard_fd_, buffer, size);
  if (count > 0) return static_cast<std::size_t>(count);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  gone_ = true;  // end of file or EIO: the terminal hung up
  throw DeviceFailure{device_io_error};
}

void Terminal::discard_typeahead() {
  if (keyboard_fd_ >= 0) tcflush(keyboard_fd_, TCIFLUSH);
}

std::optional<bool> Terminal::control_held() const {
  char state = TIOCL_GETSHIFTSTATE;
  if (keyboard_fd_ < 0 || ioctl(keyboard_fd_, TIOCLINUX, &state) != 0) return std::nullopt;
  return (state & (1 << KG_CTRL)) != 0;
}

void Terminal::suspend() { kill(getpid(), SIGTSTP); }

}  // namespace qrv
