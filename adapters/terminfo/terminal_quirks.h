// What terminals do beside what their terminfo entries say: strings their
// keys send that the entries do not list, and what their drawing needs
// that the entries cannot tell. One table holds them, a row a quirk, each
// named for the terminal and the behaviour (terminal_quirks.cpp); the key
// rules and the drawing take them from there.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/key_table.h"
#include "keyboard/keys.h"

namespace qrv {

// A string a key sends, held in place: a table of them holds no
// addresses, which the loader would write into each copy of the program.
class SentString {
 public:
  template <std::size_t size_with_nul>
  consteval SentString(const char (&text)[size_with_nul]) : size_(static_cast<unsigned char>(size_with_nul - 1)) {
    static_assert(size_with_nul - 1 <= capacity, "a key's string longer than a key form holds");
    for (std::size_t at = 0; at < size_; ++at) text_[at] = text[at];
  }
  constexpr operator std::string_view() const { return {text_.data(), size_}; }
  constexpr std::size_t size() const { return size_; }
  constexpr char front() const { return text_.front(); }

 private:
  static constexpr std::size_t capacity = 7;
  std::array<char, capacity> text_{};
  unsigned char size_;
};

// A string a key sends, and the key it is.
struct KeyForm {
  SentString sent;
  Key key;
};

// What the drawing allows for on a terminal.
enum class DrawingQuirk {
  none,
  // The cursor is drawn in the terminal's foreground colour unless it is
  // given one (see screen/cursor_color.h).
  cursor_in_foreground_color,
};

struct TerminalQuirk {
  std::string_view terminal;   // whose quirk it is
  std::string_view behaviour;  // what that terminal does
  // Which terminals have it: those whose entries go by one of these names
  // ("|" between them; a last "*": any name that starts so), or whose
  // entries list a key that sends `listed_key`. Neither: every terminal,
  // whether it has an entry or not.
  std::string_view names;
  std::string_view listed_key;
  // The strings its keys send beside its entry's; where the entry lists
  // one of them, the entry's key stays.
  std::span<const KeyForm> keys;
  DrawingQuirk drawing = DrawingQuirk::none;
};

// The table, in the order its rows are taken: where two rows' keys send
// the same string, the first row's key stays.
std::span<const TerminalQuirk> terminal_quirks();

// A terminal as the table's rows recognise it: the names its entry goes
// by and the keys it lists; neither for a terminal without an entry.
struct TerminalIdentity {
  std::vector<std::string> names;
  const KeyTable* entry_keys = nullptr;
};

bool has_quirk(const TerminalIdentity& terminal, const TerminalQuirk& quirk);

// What the rows the terminal has add up to.
struct TerminalQuirks {
  KeyTable keys;  // the strings its keys send beside its entry's
  bool cursor_in_foreground_color = false;
};

TerminalQuirks quirks_of(const TerminalIdentity& terminal);

}  // namespace qrv
