#include "charset/locale_name.h"

#include <string>

namespace qrv {

namespace {

// A codeset's name as the C library compares it: letters in lower case,
// everything but letters and digits left out ("UTF-8" is "utf8").
std::string normal_codeset(std::string_view codeset) {
  std::string normal;
  for (const char c : codeset) {
    if (c >= 'A' && c <= 'Z') normal += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) normal += c;
  }
  return normal;
}

}  // namespace

bool names_utf8_codec(std::string_view name) {
  if (name.empty() || name == "C" || name == "POSIX") return true;
  // A name with a slash is the path of a locale's files: they alone tell.
  if (name.find('/') != std::string_view::npos) return false;
  // language[_territory][.codeset][@modifier]
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view codeset = name.substr(dot + 1, name.find('@', dot) - dot - 1);
  return normal_codeset(codeset) == "utf8";
}

}  // namespace qrv
