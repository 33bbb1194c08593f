// The table of terminals' quirks: each row a quirk of its own, and the
// terminals each row is taken for, by their entries' names and keys.
#include "terminfo/terminal_quirks.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace qrv {
namespace {

// A row's identity is the pair of terminal and behaviour, so one terminal may have several rows
// while their behaviours differ; emplace reports false for a pair already seen.
TEST(TerminalQuirks, EachRowNamesATerminalAndABehaviourOfItsOwn) {
  std::set<std::pair<std::string_view, std::string_view>> seen;
  for (const TerminalQuirk& quirk : terminal_quirks()) {
    EXPECT_FALSE(quirk.terminal.empty() || quirk.behaviour.empty()) << quirk.terminal << ": " << quirk.behaviour;
    EXPECT_TRUE(seen.emplace(quirk.terminal, quirk.behaviour).second) << quirk.terminal << ": " << quirk.behaviour;
    // A row has to change something, either by giving key forms or by naming a drawing quirk other
    // than none.
    EXPECT_TRUE(!quirk.keys.empty() || quirk.drawing != DrawingQuirk::none)
        << quirk.terminal << ": " << quirk.behaviour << " does nothing";
    // A lone Esc would fail here: a listed form needs at least one more byte after it, or it could
    // not be told from the Esc key.
    for (const KeyForm& form : quirk.keys)
      EXPECT_TRUE(form.sent.size() > 1 && form.sent.front() == '\x1b') << quirk.terminal << ": a key's string";
  }
}

struct HeldStringCase {
  SentString held;
  std::string_view text;
};

TEST(TerminalQuirks, AKeyFormHoldsItsStringWhole) {
  // Lengths run from a single byte to the seven of "\x1b[15;2~", so a string cut short or padded
  // shows in the size as well as in the text.
  const HeldStringCase cases[] = {
      {"\x1b", "\x1b"}, {"\x1bOp", "\x1bOp"}, {"\x1b[1;5A", "\x1b[1;5A"}, {"\x1b[15;2~", "\x1b[15;2~"}};
  for (const auto& [held, text] : cases) {
    EXPECT_EQ(std::string_view(held), text);
    EXPECT_EQ(held.size(), text.size());
    EXPECT_EQ(held.front(), text.front());
  }
}

// The first two fields are what a row asks for, the next two what the terminal's entry offers.
// Names are patterns parted by |, where a closing * matches any ending. A row that gives only a
// key is decided by that key; its lack of names does not make it match.
struct RecognitionCase {
  std::string_view names;
  std::string_view listed_key;
  std::vector<std::string> entry_names;
  std::vector<std::string> entry_key_strings;
  bool has_it;
};

TEST(TerminalQuirks, ARowIsTakenForTheNamesAndKeysItGives) {
  const RecognitionCase cases[] = {
      {"", "", {}, {}, true},  // every terminal, one without an entry too
      {"", "", {"xterm"}, {"\x1bOP"}, true},
      {"st", "", {"st", "stterm"}, {}, true},
      {"st", "", {"st-256color", "stterm-256color"}, {}, false},  // a name alone is that name
      {"st|st-*", "", {"st-256color", "stterm-256color"}, {}, true},
      {"st|st-*", "", {"stx"}, {}, false},
      {"rxvt*", "", {"rxvt-unicode-256color"}, {}, true},
      {"rxvt*", "", {"mrxvt"}, {}, false},  // at the start only
      {"rxvt*", "", {"screen.rxvt"}, {}, false},
      {"a|b*|c", "", {"x", "c"}, {}, true},  // any of its names, the last pattern too
      {"rxvt*", "", {}, {}, false},
      {"", "\x1b[[A", {"linux"}, {"\x1b[[A", "\x1b[[B"}, true},
      {"", "\x1b[[A", {"linux"}, {"\x1b[[A1"}, false},  // the whole string
      {"", "\x1b[[A", {"xterm"}, {"\x1bOP"}, false},
      {"", "\x1b[[A", {}, {}, false},
      {"linux", "\x1b[[A", {"linux"}, {}, true},  // either way
  };
  for (const RecognitionCase& case_ : cases) {
    KeyTable keys;
    // The identity holds a pointer to this table, so the table is declared first and lives until
    // the check below. A case without entry names gets a null pointer instead, standing for a
    // terminal without an entry.
    for (const std::string& sent : case_.entry_key_strings) keys.add(sent, Key{KeyKind::inert});
    const TerminalIdentity terminal{.names = case_.entry_names,
                                    .entry_keys = case_.entry_names.empty() ? nullptr : &keys};
    // Only the names and the listed key vary between cases; the other members are fixed, so the
    // answer can come from nothing else.
    const TerminalQuirk quirk{.terminal = "a terminal",
                              .behaviour = "a behaviour",
                              .names = case_.names,
                              .listed_key = case_.listed_key,
                              .keys = {},
                              .drawing = DrawingQuirk::none};
    EXPECT_EQ(has_quirk(terminal, quirk), case_.has_it)
        << "\"" << case_.names << "\" for " << (case_.entry_names.empty() ? "none" : case_.entry_names.front());
  }
}

}  // namespace
}  // namespace qrv
