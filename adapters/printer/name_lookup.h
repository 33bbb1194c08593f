// A network printer's name looked up without outwaiting the printer: the
// resolver runs on a thread of its own, and the wait for it is a printer
// wait, ended by the timeout or a request to end the run. A lookup given
// up on goes on alone and frees what it finds.
#pragma once

#include <netdb.h>

#include <memory>
#include <string>

#include "printer/printer_wait.h"

namespace qrv {

struct AddressesDeleter {
  void operator()(addrinfo* addresses) const { freeaddrinfo(addresses); }
};
using Addresses = std::unique_ptr<addrinfo, AddressesDeleter>;

// The stream addresses of `host` at `port`; empty when the name has none.
// Throws as PrinterWait::check when the lookup outwaits `wait`.
Addresses look_up(const std::string& host, const std::string& port, PrinterWait& wait);

}  // namespace qrv
