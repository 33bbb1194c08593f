#include "contract/call_site.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace qrv {

namespace {

// The file's base name, so the address does not depend on the build folder.
std::string_view base_name(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// CRC-16/CCITT of the name.
std::uint16_t checksum(std::string_view name) {
  std::uint16_t crc = 0xFFFF;
  for (const char c : name) {
    crc ^= static_cast<std::uint16_t>(static_cast<unsigned char>(c) << 8);
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

}  // namespace

std::string address_of(const CallSite& site) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", checksum(base_name(site.file)), site.line & 0xFFFF);
  return text;
}

}  // namespace qrv
