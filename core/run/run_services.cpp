/*
 * Keeps the one pointer through which the service calls find their run's services.
 */
#include "run/run_services.h"

#include <cassert>

namespace qrv {

namespace {
Services* in_use = nullptr;
}

// Remembers the former pointer, so nested scopes must end in reverse order.
ServicesInUse::ServicesInUse(Services& services) : previous_(in_use) { in_use = &services; }

ServicesInUse::~ServicesInUse() { in_use = previous_; }

Services& ServicesInUse::current() {
  assert(in_use != nullptr && "a service was called outside a run");
  return *in_use;
}

void end_printed_report() { ServicesInUse::current().printer.end_report(); }

}  // namespace qrv
