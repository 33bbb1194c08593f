#include "terminfo/terminal_quirks.h"

#include <algorithm>

namespace qrv {

namespace {

constexpr Key home{KeyKind::home};
constexpr Key end{KeyKind::end};
constexpr Key left{KeyKind::left};
constexpr Key right{KeyKind::right};
constexpr Key insert{KeyKind::insert};
constexpr Key del{KeyKind::del};
constexpr Key edits_nothing{KeyKind::inert};

// xterm switched to VT52 mode sends these, which VT52 entries do not list
// (Esc in octal before the F, which a hex escape would take in).
constexpr KeyForm xterm_vt52_home_end[] = {{"\x1bH", home}, {"\033F", end}};

// rxvt's Shift and Ctrl with Up, Down, Right and Left.
constexpr KeyForm rxvt_shifted_arrows[] = {
    {"\x1b[a", edits_nothing},
    {"\x1b[b", edits_nothing},
    {"\x1b[c", right},
    {"\x1b[d", left},
};
constexpr KeyForm rxvt_ctrl_arrows[] = {
    {"\x1bOa", edits_nothing},
    {"\x1bOb", edits_nothing},
    {"\x1bOc", right},
    {"\x1bOd", left},
};

// The keypad's digits and "." in application mode with Num Lock off, as
// the cursor keys printed under them: 0 Ins, . Del, 1 End, 4 Left, 6
// Right, 7 Home; 2, 3, 5, 8 and 9 (Down, PgDn, Begin, Up, PgUp) edit
// nothing. With Num Lock on they send the digits themselves.
constexpr KeyForm keypad_cursor_keys[] = {
    {"\x1bOp", insert},        {"\x1bOn", del},           {"\x1bOq", end},           {"\x1bOt", left},
    {"\x1bOv", right},         {"\x1bOw", home},          {"\x1bOr", edits_nothing}, {"\x1bOs", edits_nothing},
    {"\x1bOu", edits_nothing}, {"\x1bOx", edits_nothing}, {"\x1bOy", edits_nothing},
};

// Pause, which the keyboard reads as Ctrl-Break with Ctrl held (and as
// Ctrl-Break where the keymap has no Break).
constexpr KeyForm console_pause[] = {{"\x1b[P", Key{KeyKind::pause}}};

// The table. To add a quirk, add a row: the terminal and what it does, the
// names of its entries (or a key only its entries list; neither for forms
// every terminal may send), and its key forms (an array above) or its
// drawing quirk. A new drawing quirk is a value of DrawingQuirk, read in
// quirks_of and acted on by the screen. Each row wants a test that types
// or draws it on its terminal, and one on a terminal without it.
constexpr TerminalQuirk table[] = {
    {.terminal = "xterm in VT52 mode",
     .behaviour = "Home and End send ESC H and ESC F",
     .names = "",
     .listed_key = "",
     .keys = xterm_vt52_home_end},
    {.terminal = "rxvt",
     .behaviour = "Shift with an arrow sends ESC [ and a small letter",
     .names = "",
     .listed_key = "",
     .keys = rxvt_shifted_arrows},
    {.terminal = "rxvt",
     .behaviour = "Ctrl with an arrow sends ESC O and a small letter",
     .names = "",
     .listed_key = "",
     .keys = rxvt_ctrl_arrows},
    {.terminal = "rxvt and st",
     .behaviour = "the keypad's digits with Num Lock off send their application forms",
     .names = "rxvt*|st|st-*|stterm*",
     .listed_key = "",
     .keys = keypad_cursor_keys},
    {.terminal = "the Linux console",
     .behaviour = "Pause sends ESC [ P",
     .names = "",
     .listed_key = "\x1b[[A",  // its F1
     .keys = console_pause},
    {.terminal = "rxvt",
     .behaviour = "the cursor is drawn in the foreground colour",
     .names = "rxvt*",
     .listed_key = "",
     .keys = {},
     .drawing = DrawingQuirk::cursor_in_foreground_color},
};

// `name` is one of `patterns` ("a|b*|c").
bool named(std::string_view name, std::string_view patterns) {
  for (std::size_t at = 0; at <= patterns.size();) {
    const std::size_t bar = std::min(patterns.find('|', at), patterns.size());
    const std::string_view pattern = patterns.substr(at, bar - at);
    if (pattern.ends_with('*') ? name.starts_with(pattern.substr(0, pattern.size() - 1)) : name == pattern) return true;
    at = bar + 1;
  }
  return false;
}

}  // namespace

std::span<const TerminalQuirk> terminal_quirks() { return table; }

bool has_quirk(const TerminalIdentity& terminal, const TerminalQuirk& quirk) {
  if (quirk.names.empty() && quirk.listed_key.empty()) return true;
  if (!quirk.names.empty())
    for (const std::string& name : terminal.names)
      if (named(name, quirk.names)) return true;
  return !quirk.listed_key.empty() && terminal.entry_keys != nullptr &&
         terminal.entry_keys->match(quirk.listed_key).whole != nullptr;
}

TerminalQuirks quirks_of(const TerminalIdentity& terminal) {
  TerminalQuirks quirks;
  for (const TerminalQuirk& quirk : table) {
    if (!has_quirk(terminal, quirk)) continue;
    for (const KeyForm& form : quirk.keys) quirks.keys.add(std::string(form.sent), form.key);
    if (quirk.drawing == DrawingQuirk::cursor_in_foreground_color) quirks.cursor_in_foreground_color = true;
  }
  return quirks;
}

}  // namespace qrv
