#include "tests/support/terminfo_terminal.h"

#include <term.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qrv::testing {

namespace {

// PC colour order on ANSI's, and back.
constexpr int pc_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A string as the terminal gets it: parameters filled in, padding dropped.
std::string without_padding(const char* text) {
  std::string sent;
  // tigetstr() gives null for a capability the entry lacks and -1 for a name that is not a string
  // capability; both come out as an empty string, which learn() ignores.
  if (text == nullptr || text == reinterpret_cast<char*>(-1)) return sent;
  for (const char* at = text; *at != '\0'; ++at) {
    // Padding is written as "$<5>" in an entry: "a$<5>b" gives "ab". The loop's own step then
    // passes the '>'. A "$<" with no '>' after it is kept as text.
    if (at[0] == '$' && at[1] == '<') {
      const char* end = std::strchr(at, '>');
      if (end != nullptr) {
        at = end;
        continue;
      }
    }
    sent += *at;
  }
  return sent;
}

std::string capability(const char* name) { return without_padding(tigetstr(name)); }

std::string with_parameters(const char* name, int first, int second = 0) {
  const char* text = tigetstr(name);
  // This has to be tested before tiparm(), which would read through the pointer. A capability with
  // one parameter, such as setaf, makes no use of `second`.
  if (text == nullptr || text == reinterpret_cast<char*>(-1)) return {};
  return without_padding(tiparm(text, first, second));
}

// CSI's numbers, as "1;24" has them; a number left out is 0.
std::vector<int> csi_numbers(const std::string& parameters) {
  // "1;24" gives 1 and 24; "1;" gives 1 and 0. Empty parameters give a single 0, so the result has
  // at least one number, which apply_csi() relies on when it reads numbers[0].
  std::vector<int> numbers;
  std::size_t start = 0;
  do {
    const std::size_t stop = std::min(parameters.find(';', start), parameters.size());
    numbers.push_back(stop == start ? 0 : std::stoi(parameters.substr(start, stop - start)));
    start = stop + 1;
  } while (start <= parameters.size());
  return numbers;
}

}  // namespace

std::string TerminfoTerminal::key(const std::string& name) const {
  const auto found = keys_.find(name);
  return found == keys_.end() ? std::string() : found->second;
}

// GoogleTest does not take dashes in a test's name: "xterm-256color" becomes "xterm_256color".
std::string entry_test_name(const char* term) {
  std::string name = term;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

TerminfoTerminal::TerminfoTerminal(const std::string& term, const Cp437Codec& codec, int rows)
    : codec_(codec), rows_(rows), bottom_(rows - 1) {
  for (auto& row : cells_) row.fill(Cell{'#', 7});  // what was there before: not blank
  int error = 0;
  if (setupterm(term.c_str(), -1, &error) != 0) return;
  flow_control_ = tigetflag("xon") > 0;
  for (const char* name : {"kbs", "kcub1", "kcuf1", "kcuu1", "kcud1", "khome", "kend", "kich1", "kdch1", "kent", "kf1"})
    keys_[name] = capability(name);
  for (int row = 0; row < screen_rows; ++row)
    for (int column = 0; column < screen_columns; ++column)
      learn(with_parameters("cup", row, column), {Kind::to_cell, row, column});
  usable_ = !learned_.empty();
  ecma48_ = with_parameters("cup", 0, 0) == "\x1b[1;1H";
  learn(capability("home"), {Kind::to_home});
  learn(capability("cr"), {Kind::to_start});
  learn(capability("cuf1"), {Kind::right, 1});
  learn(capability("cub1"), {Kind::left, 1});
  learn(capability("cuu1"), {Kind::up, 1});
  learn(capability("cud1"), {Kind::down, 1});
  learn(capability("clear"), {Kind::wipe, 1});
  learn(capability("ind"), {Kind::scroll_up});
  learn(with_parameters("csr", 0, scrolling_rows - 1), {Kind::region, 0, scrolling_rows - 1});
  learn(capability("sgr0"), {Kind::plain});
  learn(capability("bold"), {Kind::in_bold});
  learn(capability("blink"), {Kind::in_blink});
  learn(capability("civis"), {Kind::hide});
  learn(capability("cnorm"), {Kind::show});
  learn(capability("bel"), {Kind::ring});
  learn(capability("smkx"), {Kind::keypad_on});
  learn(capability("rmkx"), {Kind::keypad_off});
  const int colors = tigetnum("colors");
  colors_ = colors >= 8 && !capability("setaf").empty();
  if (colors_) {
    for (int color = 0; color < std::min(colors, 16); ++color)
      learn(with_parameters("setaf", color), {Kind::fg, color});
    learn(with_parameters("setab", 0), {Kind::bg, 0});
  }
  intensity_ = !capability("bold").empty() || colors >= 16;
  wraps_at_once_ = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  // The other strings of the same kinds, for ECMA-48's forms of them.
  for (const char* name : {"cuf", "cub", "cuu", "cud", "csr"}) learn_csi_kinds(with_parameters(name, 2, 3));
  del_curterm(cur_term);
}

// The first action learned for a string stands, since emplace() does not replace one. The line
// feed is turned into `feed` before that, so it makes no difference whether cud1 or ind comes
// first. longest_ bounds the search in apply_learned().
void TerminfoTerminal::learn(const std::string& sent, Action action) {
  if (sent.empty()) return;
  if (sent == "\n") action = {Kind::feed};  // cud1 and ind alike: the line feed, which scrolls at the bottom
  learned_.emplace(sent, action);
  longest_ = std::max(longest_, sent.size());
  learn_csi_kinds(sent);
}

// One capability may hold several sequences, and each is noted. "\x1b[?25l" adds the kind "?l" and
// itself as a private sequence; "\x1b[1;31m" adds the kind "m" and the parameters 1 and 31.
void TerminfoTerminal::learn_csi_kinds(const std::string& sent) {
  for (std::size_t at = sent.find("\x1b["); at != std::string::npos; at = sent.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < sent.size() &&
           (std::isdigit(static_cast<unsigned char>(sent[end])) || sent[end] == ';' || sent[end] == '?'))
      ++end;
    if (end == sent.size()) return;
    const std::string parameters = sent.substr(at + 2, end - at - 2);
    const bool is_private = !parameters.empty() && parameters.front() == '?';
    csi_kinds_.insert(std::string(is_private ? "?" : "") + sent[end]);
    if (is_private) private_sequences_.insert(sent.substr(at, end + 1 - at));
    if (sent[end] != 'm') continue;
    for (const int number : csi_numbers(parameters)) sgr_parameters_.insert(number);
  }
}

// A character of several bytes may be split between calls, as character_ keeps its beginning. A
// control sequence has to come whole within one call, because nothing of it is carried over.
void TerminfoTerminal::apply(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto byte = static_cast<unsigned char>(bytes.front());
    std::size_t used = 1;
    if (!character_.empty() || (byte >= 0x20 && byte != 0x7F)) {
      character_ += bytes.front();
      if (character_.size() == codec_.character_length(static_cast<unsigned char>(character_[0]))) {
        const auto pc = codec_.to_pc(character_);
        if (!pc) unexpected_.push_back("glyph " + character_);
        // A character the codec cannot map still takes up a cell, so that what follows it stays in
        // its place.
        print(pc.value_or('?'));
        character_.clear();
      }
    } else if (byte == 0) {
      // padding
    } else if ((used = apply_learned(bytes)) == 0 && (used = apply_csi(bytes)) == 0) {
      // Only the one byte is dropped; the rest of an unknown sequence is then read as ordinary
      // input and may appear as text.
      unexpected_.push_back("control " + std::to_string(byte) + " before " + std::string(bytes.substr(1, 8)));
      used = 1;
    }
    bytes.remove_prefix(used);
  }
}

// The longest match is tried first because one string can begin another: where home is "\x1b[H"
// and clear is "\x1b[H\x1b[J", the shorter would otherwise take the start of a clear.
std::size_t TerminfoTerminal::apply_learned(std::string_view bytes) {
  for (std::size_t length = std::min(longest_, bytes.size()); length > 0; --length) {
    const auto found = learned_.find(bytes.substr(0, length));
    if (found == learned_.end()) continue;
    act(found->second);
    return length;
  }
  if (bytes.front() == '\n') {
    line_feed();
    return 1;
  }
  return 0;
}

std::size_t TerminfoTerminal::apply_csi(std::string_view bytes) {
  if (!ecma48_ || !bytes.starts_with("\x1b[")) return 0;
  std::size_t end = 2;
  while (end < bytes.size() &&
         (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';' || bytes[end] == '?'))
    ++end;
  if (end == bytes.size()) return 0;
  const std::string parameters(bytes.substr(2, end - 2));
  const char final = bytes[end];
  const bool is_private = !parameters.empty() && parameters.front() == '?';
  if (!csi_kinds_.contains(std::string(is_private ? "?" : "") + final)) return 0;
  if (is_private) {
    // Only those of the entry's own strings: of them, DEC's showing and
    // hiding of the cursor.
    const std::string whole(bytes.substr(0, end + 1));
    if (!private_sequences_.contains(whole)) return 0;
    if (whole == "\x1b[?25h") act({Kind::show});
    if (whole == "\x1b[?25l") act({Kind::hide});
    return end + 1;
  }
  const std::vector<int> numbers = csi_numbers(parameters);
  // A number left out or 0 counts as 1, so "\x1b[H" goes to row 0, column 0 and "\x1b[C" moves
  // right by one.
  const auto number = [&numbers](std::size_t index) {
    return index < numbers.size() && numbers[index] > 0 ? numbers[index] : 1;
  };
  switch (final) {
    case 'H': act({Kind::to_cell, number(0) - 1, number(1) - 1}); break;
    case 'C': act({Kind::right, number(0)}); break;
    case 'D': act({Kind::left, number(0)}); break;
    case 'A': act({Kind::up, number(0)}); break;
    case 'B': act({Kind::down, number(0)}); break;
    case 'J':
      if (numbers[0] != 2) return 0;
      act({Kind::wipe, 0});
      break;
    case 'r':
      act(parameters.empty() ? Action{Kind::region, 0, rows_ - 1} : Action{Kind::region, number(0) - 1, number(1) - 1});
      break;
    case 'm':
      for (const int parameter : numbers) {
        // "\x1b[1;34m" is taken only if the entry's own strings use both 1 and 34, in whatever
        // combination.
        if (!sgr_parameters_.contains(parameter)) return 0;
        set_graphic_rendition(parameter);
      }
      break;
    default: return 0;
  }
  return end + 1;
}

// Bright colours follow the plain ones in foreground_: 34 gives 4, and 94 gives 12.
void TerminfoTerminal::set_graphic_rendition(int parameter) {
  if (parameter == 0) act({Kind::plain});
  else if (parameter == 1) act({Kind::in_bold});
  else if (parameter == 5) act({Kind::in_blink});
  else if (parameter >= 30 && parameter <= 37) act({Kind::fg, parameter - 30});
  else if (parameter >= 90 && parameter <= 97) act({Kind::fg, parameter - 82});
  else if (parameter == 40) act({Kind::bg, 0});
  else unexpected_.push_back("SGR " + std::to_string(parameter));
}

void TerminfoTerminal::act(const Action& action) {
  const auto clamp_row = [this](int row) { return std::clamp(row, 0, rows_ - 1); };
  const auto clamp_column = [](int column) { return std::clamp(column, 0, screen_columns - 1); };
  if (action.kind != Kind::plain && action.kind != Kind::in_bold && action.kind != Kind::in_blink &&
      action.kind != Kind::fg && action.kind != Kind::bg && action.kind != Kind::ring)
    pending_wrap_ = false;
  switch (action.kind) {
    case Kind::to_cell: cursor_ = {clamp_row(action.row), clamp_column(action.column)}; break;
    case Kind::to_home: cursor_ = {0, 0}; break;
    case Kind::to_start: cursor_.column = 0; break;
    case Kind::right: cursor_.column = clamp_column(cursor_.column + action.row); break;
    case Kind::left: cursor_.column = clamp_column(cursor_.column - action.row); break;
    case Kind::up: cursor_.row = clamp_row(cursor_.row - action.row); break;
    case Kind::down: cursor_.row = clamp_row(cursor_.row + action.row); break;
    case Kind::feed: line_feed(); break;
    case Kind::wipe:
      for (auto& row : cells_) row.fill(Cell{' ', 7});
      if (action.row == 1) cursor_ = {0, 0};  // clear homes the cursor; ED alone does not
      break;
    case Kind::region:
      top_ = clamp_row(action.row);
      bottom_ = clamp_row(action.column);
      cursor_ = {0, 0};
      break;
    case Kind::scroll_up: line_feed(); break;
    case Kind::plain:
      foreground_ = 7;
      bold_ = blink_ = false;
      break;
    case Kind::in_bold: bold_ = true; break;
    case Kind::in_blink: blink_ = true; break;
    case Kind::fg: foreground_ = action.row; break;
    case Kind::bg: break;  // black, the only background drawn
    case Kind::hide: cursor_visible_ = false; break;
    case Kind::show: cursor_visible_ = true; break;
    case Kind::ring: break;
    case Kind::keypad_on: keypad_on_ = keypad_was_on_ = true; break;
    case Kind::keypad_off: keypad_on_ = false; break;
  }
}

void TerminfoTerminal::print(char pc_glyph) {
  if (pending_wrap_) {
    cursor_.column = 0;
    line_feed();
    pending_wrap_ = false;
  }
  // ANSI's red, 1, in bold gives 4 + 8 = 12, and 28 when blinking. Bright blue, 12, gives 1 + 8 =
  // 9 without bold.
  const int color = pc_of_ansi[foreground_ & 7] | ((bold_ || foreground_ >= 8) ? 8 : 0) | (blink_ ? 16 : 0);
  cells_[cursor_.row][cursor_.column] = Cell{pc_glyph, static_cast<std::uint8_t>(color)};
  if (cursor_.column < screen_columns - 1) ++cursor_.column;
  else if (!wraps_at_once_) pending_wrap_ = true;
  else {
    // On to the next line at once, scrolling at the bottom
    cursor_.column = 0;
    line_feed();
  }
}

// Only the region's bottom row scrolls. With a region of rows 0 to 23, a feed on row 23 moves rows
// 1 to 23 up by one, blanks row 23 and leaves row 24 alone. Elsewhere the cursor goes down,
// stopping at the screen's last row. The column is kept in both cases.
void TerminfoTerminal::line_feed() {
  if (cursor_.row != bottom_) {
    cursor_.row = std::min(cursor_.row + 1, rows_ - 1);
    return;
  }
  std::move(cells_.begin() + top_ + 1, cells_.begin() + bottom_ + 1, cells_.begin() + top_);
  cells_[bottom_].fill(Cell{' ', 7});
}

std::string TerminfoTerminal::difference(const ScreenImage& wanted, int rows) const {
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < screen_columns; ++column) {
      // A terminal that scrolls when its bottom right cell is written
      // cannot show that cell.
      if (wraps_at_once_ && row == rows_ - 1 && column == screen_columns - 1) continue;
      const Cell& shown = cells_[row][column];
      const Cell& cell = wanted[row][column];
      // For a blank only the glyph is compared, as its foreground colour cannot be seen; NUL in
      // the wanted image counts as a space. Blinking is not compared at all. The first cell that
      // differs ends the search, and is reported with row and column counted from 1.
      const bool text = cell.glyph != ' ' && cell.glyph != '\0';
      const bool differs = shown.glyph != (cell.glyph == '\0' ? ' ' : cell.glyph) ||
                           (text && intensity_ && (shown.color & 8) != (cell.color & 8)) ||
                           (text && colors_ && (shown.color & 7) != (cell.color & 7));
      if (differs)
        return "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) + ": shows '" +
               std::string(1, shown.glyph) + "' in " + std::to_string(shown.color) + ", wanted '" +
               std::string(1, cell.glyph) + "' in " + std::to_string(cell.color);
    }
  return {};
}

}  // namespace qrv::testing
