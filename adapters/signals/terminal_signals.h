// The terminal's own signals, handled by the terminal while it is the
// run's (tty/terminal.cpp): SIGTSTP, Ctrl-Z sent from outside, gives
// the terminal back and stops; SIGCONT, the shell's fg, takes it again and
// redraws; SIGWINCH redraws at the window's new size.
#pragma once

namespace qrv {

struct TerminalSignalHandlers {
  void (*stop)(int);
  void (*resume)(int);
  void (*resize)(int);
};

void install_terminal_signals(const TerminalSignalHandlers& handlers);
// From the stop handler: the process stops as SIGTSTP's default action
// stops it; once continued, `stop` handles the next SIGTSTP again.
void stop_until_continued(void (*stop)(int));
// The three signals' default actions back.
void remove_terminal_signals();

}  // namespace qrv
