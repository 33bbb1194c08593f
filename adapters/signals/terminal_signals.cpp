/*
 * Points three signals at the caller's handlers, and makes a real stop possible from inside the
 * stop handler by briefly restoring the default action.
 */
#include "signals/terminal_signals.h"

#include <csignal>

#include "signals/signal_handler.h"

namespace qrv {

void install_terminal_signals(const TerminalSignalHandlers& handlers) {
  install_signal_handler(SIGTSTP, handlers.stop, SA_RESTART);
  install_signal_handler(SIGCONT, handlers.resume, SA_RESTART);
  install_signal_handler(SIGWINCH, handlers.resize, SA_RESTART);
}

void stop_until_continued(void (*stop)(int)) {
  std::signal(SIGTSTP, SIG_DFL);
  // SIGTSTP is blocked while its own handler runs, so this one stays pending until the unblock
  // below.
  raise(SIGTSTP);
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stopping, nullptr);  // stops here until continued
  install_signal_handler(SIGTSTP, stop, SA_RESTART);
}

void remove_terminal_signals() {
  std::signal(SIGTSTP, SIG_DFL);
  std::signal(SIGCONT, SIG_DFL);
  std::signal(SIGWINCH, SIG_DFL);
}

}  // namespace qrv
