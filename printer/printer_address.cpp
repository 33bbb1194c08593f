/*
 * Sorts a printer setting by its prefix into a CUPS destination, a network printer or a device
 * file. The prefixes are tried first and match exactly, so a setting that fits none of them is
 * taken as a device's path. An empty setting or a malformed network address gives nullopt; the
 * latter does not fall back to a device file.
 */
#include "printer/printer_address.h"

#include <algorithm>

namespace qrv {

namespace {

constexpr std::string_view cups_prefix = "cups:";
constexpr std::string_view socket_prefix = "socket://";

// True for an empty text, so the callers test for that themselves.
bool all_of(std::string_view text, std::string_view allowed) {
  return std::all_of(text.begin(), text.end(), [&](char c) { return allowed.find(c) != std::string_view::npos; });
}

bool is_port(std::string_view text) { return !text.empty() && all_of(text, "0123456789"); }

// "HOST[:PORT][/]", the host a name or an IPv4 address, or an IPv6 address
// in brackets.
std::optional<NetworkPrinter> network_printer(std::string_view rest) {
  if (rest.ends_with('/')) rest.remove_suffix(1);
  NetworkPrinter printer;
  std::string_view after_host;
  if (rest.starts_with('[')) {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view address = rest.substr(1, close - 1);
    if (address.empty() || !all_of(address, "0123456789abcdefABCDEF:.")) return std::nullopt;
    printer.host = address;
    after_host = rest.substr(close + 1);
  } else {
    // An IPv6 address without brackets is refused: "fe80::1" splits at its first colon into host
    // "fe80" and port ":1", which is not all digits.
    const std::string_view host = rest.substr(0, rest.find(':'));
    if (host.empty() || host.find_first_of("[]/") != std::string_view::npos) return std::nullopt;
    printer.host = host;
    after_host = rest.substr(host.size());
  }
  if (after_host.empty()) return printer;
  if (!after_host.starts_with(':') || !is_port(after_host.substr(1))) return std::nullopt;
  printer.port = after_host.substr(1);
  return printer;
}

}  // namespace

std::optional<PrinterAddress> printer_address(std::string_view setting) {
  if (setting.empty()) return std::nullopt;
  if (setting == "cups") return CupsDestination{};
  if (setting.starts_with(cups_prefix)) return CupsDestination{std::string(setting.substr(cups_prefix.size()))};
  if (setting.starts_with(socket_prefix)) return network_printer(setting.substr(socket_prefix.size()));
  return DeviceFile{std::string(setting)};
}

}  // namespace qrv
