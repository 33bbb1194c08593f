/*
 * Stands in for the system log with a datagram socket bound in a scratch folder. A command wrapped
 * by in_its_namespace sees a socket from that folder as /dev/log, in a mount namespace of its own.
 * What is sent to the bound socket queues in the kernel until take_records drains it; fill crowds
 * that queue beforehand.
 */
#include "tests/support/own_system_log.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "tests/support/tmux_session.h"

namespace qrv::testing {

namespace fs = std::filesystem;

namespace {

sockaddr_un address_of(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // The terminating NUL must fit too: with Linux's 108-byte sun_path, 107 characters is the
  // longest path accepted.
  if (text.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + text);
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

}  // namespace

OwnSystemLog::OwnSystemLog(const fs::path& folder) : folder_(folder) {
  fs::create_directories(folder_ / "dev-upper");
  fs::create_directories(folder_ / "dev-work");
  socket_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const sockaddr_un address = address_of(socket_path());
  if (socket_ < 0 || bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("cannot bind the log's socket at " + socket_path().string());
}

OwnSystemLog::~OwnSystemLog() {
  close(socket_);
  std::error_code ignored;
  fs::remove(socket_path(), ignored);
}

// Sends 200-byte datagrams until one is not taken whole, and returns how many were. The sender is
// non-blocking, so a full queue ends the loop instead of hanging it.
int OwnSystemLog::fill() const {
  const int sender = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const sockaddr_un address = address_of(socket_path());
  int taken = 0;
  const std::string filler(200, 'f');
  while (sendto(sender, filler.data(), filler.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
         static_cast<ssize_t>(filler.size()))
    ++taken;
  close(sender);
  return taken;
}

std::vector<std::string> OwnSystemLog::take_records() const {
  std::vector<std::string> records;
  std::string record(64 * 1024, '\0');
  // An empty datagram gives 0 and is kept as an empty record; an empty queue gives -1 and ends the
  // loop.
  for (ssize_t got; (got = recv(socket_, record.data(), record.size(), 0)) >= 0;)
    records.push_back(record.substr(0, static_cast<std::size_t>(got)));
  return records;
}

std::string OwnSystemLog::in_its_namespace(const std::string& command) const {
  // /dev as an overlay of the machine's, so that an entry of its own can be
  // made in it without a change to the machine's; the socket bound over
  // that entry.
  const std::string setup =
      "mount -t overlay overlay -o lowerdir=/dev,upperdir=\"$0/dev-upper\",workdir=\"$0/dev-work\" /dev && "
      "rm -f /dev/log && : > /dev/log && mount --bind \"$0/log\" /dev/log && exec sh -c \"$1\"";
  // The folder and the command reach the setup script as $0 and $1, so neither is parsed as part
  // of it.
  return "exec unshare --mount sh -c " + shell_quote(setup) + " " + shell_quote(folder_.string()) + " " +
         shell_quote(command);
}

std::string OwnSystemLog::why_no_namespace() const {
  const std::string made = command_output(in_its_namespace("test -S /dev/log && echo made") + " 2>&1 </dev/null");
  return made == "made\n" ? "" : made.empty() ? "no mount namespace with a /dev of its own" : made;
}

}  // namespace qrv::testing
