#include "charset/cp437_codec.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cstdint>

namespace qrv {

namespace {

// The upper half of the PC character set in Unicode, as the PC's video
// adapter draws it.
constexpr std::uint16_t upper_half[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// A PC byte's code point (0x20 and up).
constexpr std::uint16_t pc_code_point(std::uint8_t byte) { return byte < 0x80 ? byte : upper_half[byte - 0x80]; }

constexpr bool is_control(int byte) { return byte < 0x20 || byte == 0x7F; }

// The PC bytes that are no control bytes, in the order of their code points,
// which is the order of their UTF-8 forms: sorted when the program is built.
constexpr auto bytes_in_utf8_order = [] {
  std::array<std::uint8_t, 256 - 0x20 - 1> bytes{};
  std::size_t count = 0;
  for (int byte = 0; byte < 256; ++byte)
    if (!is_control(byte)) bytes[count++] = static_cast<std::uint8_t>(byte);
  std::sort(bytes.begin(), bytes.end(),
            [](std::uint8_t a, std::uint8_t b) { return pc_code_point(a) < pc_code_point(b); });
  return bytes;
}();

// Bytes in a code point's UTF-8 form (the PC's are all below 0x10000).
constexpr std::size_t utf8_length(unsigned code_point) { return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : 3; }

// Bytes in the UTF-8 forms of all the PC bytes that are no control bytes.
constexpr std::size_t utf8_forms_length = [] {
  std::size_t length = 0;
  for (int byte = 0; byte < 256; ++byte)
    if (!is_control(byte)) length += utf8_length(pc_code_point(static_cast<std::uint8_t>(byte)));
  return length;
}();

// UTF-8's forms of the PC bytes, one after another, and where the form of
// each starts (control bytes have none): worked out when the program is
// built.
struct Utf8Forms {
  std::array<char, utf8_forms_length> bytes{};
  std::uint16_t size = 0;
  std::array<std::uint16_t, 257> starts{};

  constexpr void append(unsigned code_point) { bytes[size++] = static_cast<char>(code_point); }
};

constexpr Utf8Forms utf8_forms = [] {
  Utf8Forms forms;
  for (int byte = 0; byte < 256; ++byte) {
    forms.starts[byte] = forms.size;
    if (is_control(byte)) continue;
    const unsigned code_point = pc_code_point(static_cast<std::uint8_t>(byte));
    if (utf8_length(code_point) == 1) {
      forms.append(code_point);
    } else if (utf8_length(code_point) == 2) {
      forms.append(0xC0 | (code_point >> 6));
      forms.append(0x80 | (code_point & 0x3F));
    } else {
      forms.append(0xE0 | (code_point >> 12));
      forms.append(0x80 | ((code_point >> 6) & 0x3F));
      forms.append(0x80 | (code_point & 0x3F));
    }
  }
  forms.starts[256] = forms.size;
  return forms;
}();

bool is_utf8_name(const std::string& codeset) {
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8";
}

// One PC byte in the outside encoding, or "" when it has no form there.
std::string convert_one(iconv_t converter, unsigned char pc_byte) {
  char in[1] = {static_cast<char>(pc_byte)};
  char out[16];
  char* in_ptr = in;
  char* out_ptr = out;
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) return {};
  return std::string(out, out_ptr);
}

}  // namespace

Cp437Codec::Cp437Codec(const std::string& codeset) : utf8_(is_utf8_name(codeset)) {
  if (utf8_) {
    // UTF-8, nearly everywhere, from the tables; every byte but the control
    // bytes has a form of its own.
    forms_.assign(utf8_forms.bytes.data(), utf8_forms.size);
    form_start_ = utf8_forms.starts;
    std::copy(bytes_in_utf8_order.begin(), bytes_in_utf8_order.end(), by_outside_form_.begin());
    reversible_ = bytes_in_utf8_order.size();
  } else {
    fill_through_converter(codeset);
  }
  for (std::size_t index = 0; index < reversible_; ++index) {
    const std::uint8_t byte = by_outside_form_[index];
    const std::string_view form = form_of(byte);
    auto& pc = pc_of_single_byte_[static_cast<unsigned char>(form.front())];
    if (form.size() == 1 && pc == 0) pc = byte;
  }
}

void Cp437Codec::fill_through_converter(const std::string& codeset) {
  // Any other encoding through the C library's converter; without one,
  // ASCII.
  iconv_t converter = iconv_open(codeset.c_str(), "IBM437");
  forms_.reserve(2 * 256);  // room for most encodings' forms
  for (int byte = 0; byte < 256; ++byte) {
    form_start_[byte] = static_cast<std::uint16_t>(forms_.size());
    if (is_control(byte)) continue;
    if (converter != reinterpret_cast<iconv_t>(-1)) forms_ += convert_one(converter, byte);
    else if (byte < 0x80) forms_ += static_cast<char>(byte);
    if (forms_.size() == form_start_[byte]) {
      forms_ += '?';
      continue;
    }
    by_outside_form_[reversible_++] = static_cast<std::uint8_t>(byte);
  }
  form_start_[256] = static_cast<std::uint16_t>(forms_.size());
  if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
  // Of two bytes with one outside form, the lower is the one it reads back as.
  std::stable_sort(by_outside_form_.begin(), by_outside_form_.begin() + reversible_,
                   [this](std::uint8_t a, std::uint8_t b) { return form_of(a) < form_of(b); });
}

Cp437Codec Cp437Codec::for_locale() {
  std::string codeset = nl_langinfo(CODESET);
  if (codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset.empty() || is_utf8_name(codeset)) return utf8();
  return Cp437Codec(codeset);
}

const Cp437Codec& Cp437Codec::utf8() {
  static const Cp437Codec codec("UTF-8");
  return codec;
}

std::string Cp437Codec::to_outside(std::string_view text) const {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) result += c;
    else result += outside_form(c);
  }
  return result;
}

std::optional<char> Cp437Codec::to_pc(std::string_view outside_character) const {
  if (outside_character.size() == 1) {
    const std::uint8_t pc = pc_of_single_byte_[static_cast<unsigned char>(outside_character.front())];
    if (pc == 0) return std::nullopt;
    return static_cast<char>(pc);
  }
  const auto end = by_outside_form_.begin() + reversible_;
  const auto found =
      std::lower_bound(by_outside_form_.begin(), end, outside_character,
                       [this](std::uint8_t byte, std::string_view form) { return form_of(byte) < form; });
  if (found == end || form_of(*found) != outside_character) return std::nullopt;
  return static_cast<char>(*found);
}

Text Cp437Codec::to_pc_text(std::string_view outside) const {
  Text text;
  while (!outside.empty()) {
    const std::size_t length = std::min(character_length(static_cast<unsigned char>(outside.front())), outside.size());
    text += to_pc(outside.substr(0, length)).value_or('?');
    outside.remove_prefix(length);
  }
  return text;
}

std::size_t Cp437Codec::character_length(unsigned char lead) const {
  if (!utf8_ || lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

}  // namespace qrv
