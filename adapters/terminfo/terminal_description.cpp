#include "terminfo/terminal_description.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "keyboard/common_keys.h"
#include "terminfo/terminal_quirks.h"
#include "terminfo/terminfo.h"
#include "tty/terminal_line.h"

namespace qrv {

namespace {

using ecma48::csi;

// DEC's way to hide and show the cursor, where the entry's strings have it:
// the rest of them (its blinking, its shape) is left as the terminal has it.
std::string visibility(std::string sent, const char* dectcem) {
  return sent.find(dectcem) != std::string::npos ? std::string(dectcem) : sent;
}

// The entry's cup for each cell; all empty where one cannot be sent.
void read_cursor_addresses(const Terminfo& terminfo, ControlStrings& strings) {
  const auto ansi = [](int row, int column) {
    return csi + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  strings.ansi_cursor_address =
      terminfo.sent(Terminfo::cup, 0, 0) == ansi(0, 0) && terminfo.sent(Terminfo::cup, 7, 42) == ansi(7, 42) &&
      terminfo.sent(Terminfo::cup, screen_rows - 1, screen_columns - 1) == ansi(screen_rows - 1, screen_columns - 1);
  if (strings.ansi_cursor_address || terminfo.string(Terminfo::cup) == nullptr) return;
  for (int row = 0; row < screen_rows; ++row)
    for (int column = 0; column < screen_columns; ++column) {
      const std::string address = terminfo.sent(Terminfo::cup, row, column);
      if (address.empty()) {
        strings.cursor_addresses.clear();
        strings.cursor_address_ends.clear();
        return;
      }
      strings.cursor_addresses += address;
      strings.cursor_address_ends.push_back(static_cast<std::uint16_t>(strings.cursor_addresses.size()));
    }
}

void read_attributes(const Terminfo& terminfo, ControlStrings& strings) {
  strings.attributes_off = terminfo.sent(Terminfo::sgr0);
  strings.bold = terminfo.sent(Terminfo::bold);
  strings.blink = terminfo.sent(Terminfo::blink);
  const int colors = terminfo.number(Terminfo::colors);
  if (colors >= 8 && terminfo.string(Terminfo::setaf) != nullptr && terminfo.string(Terminfo::setab) != nullptr) {
    for (int color = 0; color < (colors >= 16 ? 16 : 8); ++color)
      strings.foreground[static_cast<std::size_t>(color)] = terminfo.sent(Terminfo::setaf, color);
    strings.black_background = terminfo.sent(Terminfo::setab, 0);
  }
}

ControlStrings read_control_strings(const Terminfo& terminfo) {
  ControlStrings strings;
  read_cursor_addresses(terminfo, strings);
  if (!strings.addresses_cursor()) return strings;
  strings.home = terminfo.sent(Terminfo::home);
  strings.carriage_return = terminfo.sent(Terminfo::cr);
  strings.right_one = terminfo.sent(Terminfo::cuf1);
  strings.left_one = terminfo.sent(Terminfo::cub1);
  strings.up_one = terminfo.sent(Terminfo::cuu1);
  strings.ansi_moves = terminfo.sent(Terminfo::cuf, 2) == csi + "2C" && terminfo.sent(Terminfo::cub, 2) == csi + "2D" &&
                       terminfo.sent(Terminfo::cuu, 2) == csi + "2A" && terminfo.sent(Terminfo::cud, 2) == csi + "2B";
  strings.clear_screen = terminfo.sent(Terminfo::clear);
  strings.hide_cursor = visibility(terminfo.sent(Terminfo::civis), "\x1b[?25l");
  strings.show_cursor = visibility(terminfo.sent(Terminfo::cnorm), "\x1b[?25h");
  strings.scroll_forward = terminfo.sent(Terminfo::ind);
  strings.keypad_on = terminfo.sent(Terminfo::smkx);
  strings.keypad_off = terminfo.sent(Terminfo::rmkx);
  strings.ansi_scroll_region =
      terminfo.sent(Terminfo::csr, 0, scrolling_rows - 1) == csi + "1;" + std::to_string(scrolling_rows) + "r";
  read_attributes(terminfo, strings);
  return strings;
}

// The entry's key capabilities that edit the line, in the order they are
// taken where two send the same string. Left comes before Backspace: where
// both are ^H (Wyse, ADM, TeleVideo) the key moves the cursor, which in
// overwrite mode then types over what it passes, and erases nothing the
// clerk did not mean to. VT220's Find and Select stand where the PC has
// Home and End, and xterm sends them for those. With Shift held, each
// editing key does what it does alone.
struct EditingCapability {
  const char* name;
  KeyKind kind;
};
constexpr EditingCapability editing_capabilities[] = {
    {"kcub1", KeyKind::left},   {"kcuf1", KeyKind::right}, {"khome", KeyKind::home},    {"kend", KeyKind::end},
    {"kich1", KeyKind::insert}, {"kdch1", KeyKind::del},   {"kbs", KeyKind::backspace}, {"kent", KeyKind::enter},
    {"kfnd", KeyKind::home},    {"kslt", KeyKind::end},    {"kLFT", KeyKind::left},     {"kRIT", KeyKind::right},
    {"kHOM", KeyKind::home},    {"kEND", KeyKind::end},    {"kIC", KeyKind::insert},    {"kDC", KeyKind::del},
};

// Strings the table never takes: the keypad's own keys, whose application
// mode forms are the keys they are labelled with, whatever the entry calls
// them (VT100 and VT52 entries name some of them function keys); the start
// of a mouse report (kmous), which is no key and is dropped whole with the
// bytes after it; and strings that start with Enter, Ctrl-C or Ctrl-Z, or
// are Tab, whose meaning stays. A string must start with a control byte:
// one that starts with a character would take that character from the
// clerk.
bool taken_from_entry(const Terminfo::KeyString& key) {
  static constexpr std::string_view left_out[] = {"ka1", "ka3", "kb2", "kc1", "kc3", "kmous"};
  if (std::find(std::begin(left_out), std::end(left_out), key.name) != std::end(left_out)) return false;
  if (is_keypad_form(key.sent)) return false;
  const auto first = static_cast<unsigned char>(key.sent.front());
  if (first >= 0x20 && first != 0x7F) return false;
  return first != '\r' && first != 0x03 && first != 0x1A && key.sent != "\t";
}

// The keys the entry lists: the editing keys as they are, every other one
// a key that edits nothing.
KeyTable read_entry_keys(const Terminfo& terminfo) {
  std::vector<Terminfo::KeyString> listed = terminfo.key_strings();
  std::erase_if(listed, [](const Terminfo::KeyString& key) { return !taken_from_entry(key); });
  KeyTable table;
  for (const EditingCapability& capability : editing_capabilities)
    for (const Terminfo::KeyString& key : listed)
      if (key.name == capability.name) table.add(key.sent, Key{capability.kind});
  for (const Terminfo::KeyString& key : listed) table.add(key.sent, Key{KeyKind::inert});
  return table;
}

// The longest pause between the bytes of one key's sequence. Where a
// terminal sends a key's bytes in one piece, a busy machine, ssh or a
// terminal server still parts them by up to 10 ms; a pause of 15 ms parts
// two keys, so that Esc typed by hand and a key typed 25 ms after it stay
// two. On a serial line, 50 ms (a USB adapter holds bytes for up to 16 ms)
// or four characters' time, if that is longer.
std::chrono::milliseconds sequence_gap(int line) {
  if (keys_come_whole(line)) return std::chrono::milliseconds(15);
  const int speed = std::max(line_speed(line).value_or(9600), 1);
  return std::chrono::milliseconds(std::max(50, 4 * 10 * 1000 / speed + 1));
}

}  // namespace

TerminalDescription read_terminal_description(const char* term, int line) {
  TerminalDescription description;
  Terminfo terminfo;
  if (term == nullptr || *term == '\0' || !terminfo.read(term, line)) return description;
  description.strings = read_control_strings(terminfo);
  description.erases_in_color = terminfo.flag(Terminfo::bce);
  description.scrolls_at_last_cell = terminfo.flag(Terminfo::am) && !terminfo.flag(Terminfo::xenl);
  description.flow_control = terminfo.flag(Terminfo::xon);
  KeyTable entry_keys = read_entry_keys(terminfo);
  const TerminalQuirks quirks = quirks_of(TerminalIdentity{.names = terminfo.names(), .entry_keys = &entry_keys});
  description.keys = KeyRules{
      .entry_keys = std::move(entry_keys), .forms_beside_entry = quirks.keys, .sequence_gap = sequence_gap(line)};
  description.cursor_in_foreground_color = quirks.cursor_in_foreground_color;
  return description;
}

DrawingRules drawing_rules(const TerminalDescription& description) {
  const ControlStrings& strings = description.strings;
  return DrawingRules{.erase_in_color = description.erases_in_color,
                      .palette = !strings.has_colors()          ? Palette::monochrome
                                 : strings.has_sixteen_colors() ? Palette::sixteen
                                                                : Palette::eight,
                      .strings = strings,
                      .scrolls_at_last_cell = description.scrolls_at_last_cell};
}

}  // namespace qrv
