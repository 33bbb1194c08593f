#include "tests/support/ipp_printer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/event_wait.h"
#include "tests/support/poll_wait.h"
#include "tests/support/printer_listener.h"
#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace qrv::testing {

namespace fs = std::filesystem;

namespace {

// A bus that lets anyone own any name and send anything: the test's own.
constexpr const char* bus_configuration = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

// A printer of text: ippeveprinter adds application/octet-stream to the
// formats named with -f, and types such a document by its first bytes,
// which a text has none of; formats named in its attributes stand as they
// are, so the report comes as its default format.
constexpr const char* text_printer_attributes =
    "ATTR mimeMediaType document-format-supported text/plain\n"
    "ATTR mimeMediaType document-format-default text/plain\n";

constexpr const char* avahi_configuration =
    "[server]\nuse-ipv6=no\n[wide-area]\nenable-wide-area=no\n"
    "[publish]\npublish-workstation=no\n";

bool answers_at(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

}  // namespace

IppPrinter::IppPrinter(const fs::path& folder, const fs::path& command) {
  // A folder of its own, with no bus or log of an earlier printer's.
  fs::remove_all(folder);
  fs::create_directories(folder / "spool");
  const std::string bus = (folder / "bus").string();
  std::string configuration = bus_configuration;
  configuration.replace(configuration.find("@SOCKET@"), 8, bus);
  std::ofstream(folder / "bus.conf") << configuration;
  std::ofstream(folder / "avahi.conf") << avahi_configuration;
  std::ofstream(folder / "printer.conf") << text_printer_attributes;
  // Each with its messages in a log of its own in the folder.
  bus_.emplace(std::vector<std::string>{"/bin/sh", "-c", "exec dbus-daemon --nofork --config-file=bus.conf 2> bus.log"},
               "", folder.string());
  if (!await_file(bus)) {
    failure_ = "no D-Bus of its own (dbus-daemon)";
    return;
  }
  const std::string on_the_bus = "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + bus;
  avahi_.emplace(std::vector<std::string>{"/usr/bin/unshare", "--mount", "/bin/sh", "-c",
                                          "mount -t tmpfs tmpfs /run && exec env " + on_the_bus +
                                              " avahi-daemon --no-drop-root --no-chroot --no-rlimits -f " +
                                              shell_quote((folder / "avahi.conf").string()) + " 2> avahi.log"},
                 "", folder.string());
  const fs::path avahi_log = folder / "avahi.log";
  if (!await_file(avahi_log,
                  [&] { return read_file(avahi_log).find("Server startup complete") != std::string::npos; })) {
    failure_ = "no Avahi of its own (avahi-daemon; its log: " + avahi_log.string() + ")";
    return;
  }
  HeldPort free_port;
  port_ = free_port.port();
  free_port.release();
  printer_.emplace(std::vector<std::string>{"/bin/sh", "-c",
                                            "exec env " + on_the_bus + " ippeveprinter -p " + std::to_string(port_) +
                                                " -n localhost -a printer.conf -c " + shell_quote(command.string()) +
                                                " -d spool 'Dock printer' 2> printer.log"},
                   "", folder.string());
  if (!await_condition([&] { return answers_at(port_); })) failure_ = "ippeveprinter does not answer";
}

}  // namespace qrv::testing
