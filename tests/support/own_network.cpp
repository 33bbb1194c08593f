/*
 * Moves the calling process into fresh kernel namespaces, then sets up what they lack: id maps for
 * a user other than root, and a loopback that is up. Steps return an empty string on success or a
 * message naming what failed, and the first message ends the sequence.
 */
#include "tests/support/own_network.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace qrv::testing {

namespace {

std::string failed(const std::string& what) { return what + ": " + std::strerror(errno); }

bool write_file(const std::string& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  // The kernel judges the text at the write itself, so the flush makes a refusal show in the
  // stream's state before it is returned.
  file.flush();
  return static_cast<bool>(file);
}

// The user's own uid and gid as the namespace's, nothing more.
std::string map_user_to_itself(uid_t uid, gid_t gid) {
  // This comes before gid_map: without privilege in the parent namespace, the kernel refuses a
  // group map until setgroups is denied.
  if (!write_file("/proc/self/setgroups", "deny")) return "cannot deny setgroups in the user namespace";
  if (!write_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n"))
    return "cannot map the user in the user namespace";
  if (!write_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n"))
    return "cannot map the group in the user namespace";
  return "";
}

std::string bring_loopback_up() {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return failed("socket");
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  std::string why;
  if (ioctl(fd, SIOCGIFFLAGS, &request) != 0) why = failed("the loopback's flags");
  // The flags were read first so that only IFF_UP is added and the others go back as they were.
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  if (why.empty() && ioctl(fd, SIOCSIFFLAGS, &request) != 0) why = failed("bringing the loopback up");
  close(fd);
  return why;
}

}  // namespace

std::string enter_network_of_its_own() {
  // Read before unshare, because in a new user namespace with no map yet these calls give the
  // overflow id.
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (uid == 0) {
    if (unshare(CLONE_NEWNET) != 0) return failed("a network namespace");
  } else {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return failed("a user and network namespace");
    if (std::string why = map_user_to_itself(uid, gid); !why.empty()) return why;
  }
  return bring_loopback_up();
}

}  // namespace qrv::testing
