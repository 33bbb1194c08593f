/*
 * Points to the services of the run in progress; each ServicesInUse restores its predecessor, so
 * nested uses must end in reverse order.
 */
#include "console/services.h"

#include <cassert>

namespace qrv {

namespace {
Services* in_use = nullptr;
}

ServicesInUse::ServicesInUse(Services& services) : previous_(in_use) { in_use = &services; }

ServicesInUse::~ServicesInUse() { in_use = previous_; }

Services& ServicesInUse::current() {
  assert(in_use != nullptr && "a service was called outside a run");
  return *in_use;
}

}  // namespace qrv
