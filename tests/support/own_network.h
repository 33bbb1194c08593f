// A network of the test's own: the calling process, and what it starts,
// moved into a network namespace with only its loopback, up, so that every
// port there is the test's alone, whatever else runs on the machine. As
// root a plain namespace; as another user one inside a user namespace that
// maps the user to itself, where the kernel allows that (not in a chroot).
#pragma once

#include <string>

namespace qrv::testing {

// Empty when the process is in a network of its own; else why it is not.
// Called while the process has one thread.
std::string enter_network_of_its_own();

}  // namespace qrv::testing
