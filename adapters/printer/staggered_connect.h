// A connection to the first of a printer's addresses that answers, as
// network clients do (RFC 8305's pattern): the addresses are tried in
// turn, the next one started when the last has not answered within a
// quarter of a second or has failed, the attempts under way kept open
// together; the first to connect wins and the others are closed. A host
// that is down among them costs a quarter of a second, not the timeout.
#pragma once

#include <netdb.h>

#include "device_interfaces/monotonic_clock.h"
#include "printer/printer_wait.h"

namespace qrv {

// The connected non-blocking socket, or -errno of the last failure when no
// address connects; throws as PrinterWait::check when the wait runs out.
int connect_staggered(const addrinfo* addresses, PrinterWait& wait, MonotonicClock& clock);

}  // namespace qrv
