// Conversion between the PC character set held inside and the encoding of
// the world outside (the locale's, UTF-8 nearly everywhere).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "contract/text.h"

namespace qrv {

class Cp437Codec {
 public:
  // `codeset` as iconv names it ("UTF-8", "ISO-8859-1", ...).
  explicit Cp437Codec(const std::string& codeset);
  // The codec of the current locale (set with setlocale before); a plain
  // ASCII locale is taken as UTF-8, its superset.
  static Cp437Codec for_locale();
  // UTF-8's codec, made once for all who need it.
  static const Cp437Codec& utf8();

  // PC text to outside bytes; bytes below 0x20 pass unchanged, a character
  // the outside encoding lacks shows as "?".
  std::string to_outside(std::string_view text) const;
  // One PC character's outside bytes (0x20 and up).
  std::string_view outside_form(char pc) const { return form_of(static_cast<unsigned char>(pc)); }
  // The PC byte for one outside character, if the PC set has it.
  std::optional<char> to_pc(std::string_view outside_character) const;
  // Outside text to PC text, "?" for what the PC set lacks.
  Text to_pc_text(std::string_view outside) const;
  // Bytes in one outside character that starts with `lead` (1 unless UTF-8).
  std::size_t character_length(unsigned char lead) const;

 private:
  // The forms of an encoding other than UTF-8, and the way back sorted.
  void fill_through_converter(const std::string& codeset);
  std::string_view form_of(std::uint8_t byte) const {
    return std::string_view(forms_.data() + form_start_[byte], form_start_[byte + 1] - form_start_[byte]);
  }

  bool utf8_ = false;
  // Every PC byte's outside form, one after another: that of `byte` starts
  // at form_start_[byte] and ends where the next byte's starts. One string
  // rather than a string a byte keeps the codec near a kilobyte, not eight.
  std::string forms_;
  std::array<std::uint16_t, 257> form_start_{};
  // The PC bytes that have an outside form, sorted by it: the way back,
  // found by halving.
  std::array<std::uint8_t, 256> by_outside_form_{};
  std::size_t reversible_ = 0;
  // The way back for outside characters of one byte, at once: the PC byte,
  // or 0 where none reads back as it (no control byte ever does).
  std::array<std::uint8_t, 256> pc_of_single_byte_{};
};

}  // namespace qrv
