/*
 * Converts between the PC's bytes and the outside encoding through two tables that the constructor
 * fills by running the byte values through iconv one at a time. After that both directions are
 * plain lookups, and iconv is not needed again. A character with no counterpart becomes '?' in
 * either direction.
 */
#include "services/cp437_codec.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>


namespace qrv {

namespace {

bool is_utf8_name(const std::string& codeset) {
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" ||
         codeset == "utf8";
}

// One PC byte in the outside encoding, or "" when it has no form there.
std::string convert_one(iconv_t converter, unsigned char pc_byte) {
  char in[1] = {static_cast<char>(pc_byte)};
  char out[16];
  char* in_ptr = in;
  char* out_ptr = out;
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  // Back to the initial shift state, so that a byte's form does not depend on the bytes converted
  // before it.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1))
    return {};
  return std::string(out, out_ptr);
}

}  // namespace

Cp437Codec::Cp437Codec(const std::string& codeset) : utf8_(is_utf8_name(codeset)) {
  // If iconv cannot convert to this codeset, printable ASCII still maps to itself and bytes from
  // 0x80 up become '?'.
  iconv_t converter = iconv_open(codeset.c_str(), "IBM437");
  for (int byte = 0; byte < 256; ++byte) {
    const bool control = byte < 0x20 || byte == 0x7F;
    // Control bytes enter neither table: to_outside passes those below 0x20 through by itself, and
    // to_pc finds none of them.
    if (control) continue;
    std::string outside;
    if (converter != reinterpret_cast<iconv_t>(-1)) outside = convert_one(converter, byte);
    else if (byte < 0x80) outside = std::string(1, static_cast<char>(byte));
    if (outside.empty()) {
      // The '?' goes one way only: without an entry in pc_of_, it cannot be read back as this
      // byte.
      outside_of_[byte] = "?";
      continue;
    }
    outside_of_[byte] = outside;
    pc_of_.emplace(outside, static_cast<char>(byte));
  }
  if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
}

Cp437Codec Cp437Codec::for_locale() {
  std::string codeset = nl_langinfo(CODESET);
  // The C locale, also in force when setlocale was never called, reports plain ASCII; it is taken
  // as UTF-8.
  if (codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset.empty()) codeset = "UTF-8";
  return Cp437Codec(codeset);
}

std::string Cp437Codec::to_outside(std::string_view text) const {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) result += c;
    else result += outside_of_[byte];
  }
  return result;
}

std::optional<char> Cp437Codec::to_pc(std::string_view outside_character) const {
  const auto found = pc_of_.find(std::string(outside_character));
  if (found == pc_of_.end()) return std::nullopt;
  return found->second;
}

Text Cp437Codec::to_pc_text(std::string_view outside) const {
  Text text;
  while (!outside.empty()) {
    // A character cut short by the end of the text takes what is left: lead 0xE2 with one byte
    // after it gives 2, not 3, so remove_prefix stays within the view.
    const std::size_t length =
        std::min(character_length(static_cast<unsigned char>(outside.front())), outside.size());
    text += to_pc(outside.substr(0, length)).value_or('?');
    outside.remove_prefix(length);
  }
  return text;
}

// In UTF-8 the lead byte tells the length: 0xC3 gives 2, 0xE2 gives 3. A stray continuation byte
// such as 0x80 counts as 1, so the scan moves on.
std::size_t Cp437Codec::character_length(unsigned char lead) const {
  if (!utf8_ || lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

}  // namespace qrv
