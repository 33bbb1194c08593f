// One signal's handler installed with sigaction, its mask empty.
#pragma once

namespace qrv {

// `flags` as sigaction's (SA_RESTART, or 0 for a signal that must cut a
// blocked read short).
void install_signal_handler(int signal_number, void (*handler)(int), int flags);

}  // namespace qrv
