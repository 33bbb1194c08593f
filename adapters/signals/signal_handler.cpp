/*
 * Fills a sigaction from its arguments and replaces the signal's previous action, which is not
 * handed back.
 */
#include "signals/signal_handler.h"

#include <csignal>

namespace qrv {

void install_signal_handler(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace qrv
