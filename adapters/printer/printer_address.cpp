/*
 * Reads the printer setting into a device path, a CUPS destination or a network printer, or into a
 * refusal that says what is wrong; no device is opened and no name looked up. read_printer_setting
 * tells the forms apart by their beginnings, from the most specific to the plain path, and leaves
 * the details of a network printer to network_printer and of a CUPS name to is_destination_name.
 */
#include "printer/printer_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace qrv {

const char* const printer_setting_forms =
    "a device path (/dev/lp0, /dev/usb/lp0, a file), cups (the default destination), cups:NAME, or "
    "socket://HOST[:PORT] (a network printer, PORT 1 to 65535, 9100 when left out)";

namespace {

constexpr std::string_view cups_prefix = "cups:";
constexpr std::string_view socket_prefix = "socket://";

PrinterSetting refused(std::string reason) { return PrinterSetting{std::nullopt, std::move(reason)}; }

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool is_digits(std::string_view text) {
  // The parameter is unsigned char because isdigit is undefined for a negative char.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A host name as resolvers take it (letters, digits, '-' and '_', labels
// joined by dots, none starting with '-'), or an IPv4 address.
bool is_host_name(std::string_view name) {
  // One closing dot, as in a fully qualified name, is dropped for this check alone; the address
  // keeps it.
  if (name.ends_with('.')) name.remove_suffix(1);
  if (name.empty() || name.size() > 253) return false;
  // The loop also runs with `start` at the very end: "a..", cut to "a." above, then shows its
  // empty last label and is refused. After the last label of "a.b", `start` is 4, past the size of
  // 3, and the loop ends.
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t end = std::min(name.find('.', start), name.size());
    const std::string_view label = name.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-') return false;
    if (!std::all_of(label.begin(), label.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; }))
      return false;
    start = end + 1;
  }
  return true;
}

bool is_ipv6_address(const std::string& text) {
  in6_addr address{};
  return inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

// "HOST[:PORT][/]", the host a name or an IPv4 address, or an IPv6 address
// in brackets.
PrinterSetting network_printer(std::string_view rest) {
  if (rest.ends_with('/')) rest.remove_suffix(1);
  NetworkPrinter printer;
  std::string_view after_host;
  if (rest.starts_with('[')) {
    // The bracket is found before any port is looked for, as the address has colons of its own.
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return refused("the IPv6 address has no closing ]");
    printer.host = rest.substr(1, close - 1);
    if (!is_ipv6_address(printer.host)) return refused(quoted(printer.host) + " is not an IPv6 address");
    after_host = rest.substr(close + 1);
  } else {
    // "host:9101" splits into "host" and ":9101". An IPv6 address without brackets, such as "::1",
    // leaves an empty host and is refused.
    const std::string_view host = rest.substr(0, rest.find_first_of(":/"));
    if (host.empty()) return refused("no host is named");
    if (!is_host_name(host)) return refused(quoted(host) + " is not a host name or address");
    printer.host = host;
    after_host = rest.substr(host.size());
  }
  // With nothing after the host, the port keeps its default.
  if (after_host.empty()) return PrinterSetting{printer, ""};
  if (after_host.find('/') != std::string_view::npos) return refused("a network printer takes no path");
  if (!after_host.starts_with(':')) return refused(quoted(after_host) + " follows the host: only :PORT may");
  const std::string_view port = after_host.substr(1);
  // Leading zeros aside, a number of six digits or more is out of range.
  const std::string_view significant = port.substr(std::min(port.find_first_not_of('0'), port.size()));
  // The order matters: digits and length are checked before stoi, which would throw on "x" or on a
  // number too long for an int. "000" has no significant digit and is refused as zero; a bare ":"
  // fails as an empty port.
  if (!is_digits(port) || significant.size() > 5 || significant.empty() || std::stoi(std::string(significant)) > 65535)
    return refused("port " + quoted(port) + " is not a port number from 1 to 65535");
  // Stored without its leading zeros: "00631" becomes "631".
  printer.port = significant;
  return PrinterSetting{printer, ""};
}

// A destination's name as lpadmin takes it: printable, without spaces and
// the characters / \ ? ' " #; "NAME/INSTANCE" names an instance of it.
bool is_destination_name(std::string_view name) {
  const std::string_view queue = name.substr(0, name.find('/'));
  // Without a slash, queue.size() + 1 is past the end, where substr would throw; min brings it
  // back to an empty instance.
  const std::string_view instance = name.substr(std::min(queue.size() + 1, name.size()));
  const auto valid = [](std::string_view part) {
    return !part.empty() && part.size() <= 127 && std::all_of(part.begin(), part.end(), [](unsigned char c) {
      return c > ' ' && c < 0x7F && std::string_view("/\\?'\"#").find(static_cast<char>(c)) == std::string_view::npos;
    });
  };
  // "office/" is refused for its empty instance and "a/b/c" for the slash within "b/c"; plain
  // "office" needs no instance.
  return valid(queue) && (queue.size() == name.size() || valid(instance));
}

}  // namespace

PrinterSetting read_printer_setting(std::string_view setting) {
  if (setting.empty()) return refused("no printer is named");
  if (setting == "cups") return PrinterSetting{CupsDestination{}, ""};
  if (setting.starts_with(cups_prefix)) {
    const std::string_view name = setting.substr(cups_prefix.size());
    if (name.empty()) return refused("cups: names no destination (cups alone is the default one)");
    if (!is_destination_name(name)) return refused(quoted(name) + " is not a CUPS destination's name");
    return PrinterSetting{CupsDestination{std::string(name)}, ""};
  }
  if (setting.starts_with(socket_prefix)) {
    PrinterSetting printer = network_printer(setting.substr(socket_prefix.size()));
    if (!printer.address) printer.refusal = "no network printer: " + printer.refusal;
    return printer;
  }
  // Tested after the known schemes, so whatever scheme is left is refused. The 3 keeps "://" in
  // the quoted text.
  if (const auto scheme_end = setting.find("://"); scheme_end != std::string_view::npos)
    return refused(quoted(setting.substr(0, scheme_end + 3)) + " is no printer this program prints to");
  // Whatever matched nothing above is a path, not checked here: "CUPS" in capitals would be a file
  // of that name.
  return PrinterSetting{DeviceFile{std::string(setting)}, ""};
}

}  // namespace qrv
