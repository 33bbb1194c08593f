// The line editor's keys, and a value edited on the screen model.
#include "keyboard/line_editor.h"

#include <gtest/gtest.h>

#include "screen/screen_model.h"
#include "tests/support/named_case.h"

namespace qrv {
namespace {

Key k(KeyKind kind) { return Key{kind}; }

// One character key per char, with no mapping of control characters: a tab in the text would be a
// character key holding that byte, not KeyKind::tab. The cases therefore name such keys through
// k().
std::vector<Key> typed(const std::string& text) {
  std::vector<Key> keys;
  for (const char c : text) keys.push_back(Key{KeyKind::character, c});
  return keys;
}

// The left operand is taken by value, so a chain like typed(...) + std::vector{...} + typed(...)
// grows a copy and leaves its operands alone.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The text and cursor are those after the last key. The cursor counts from 0 and may stand one
// past the last character: "abc" just typed leaves it at 3.
struct EditCase {
  const char* name;
  std::vector<Key> keys;
  std::string text;
  std::size_t cursor;
};

class Editing : public ::testing::TestWithParam<EditCase> {};

// Outcomes are ignored here, so a refused key shows only as unchanged text. A tab writes spaces up
// to the next multiple of eight: after "abc" that is five, and the "d" then lands at 8 and leaves
// the cursor at 9. In overwrite mode the spaces replace what they cross, so "abcdefghij" tabbed
// from the start keeps only "ij".
TEST_P(Editing, GivesTextAndCursor) {
  LineEditor editor;
  for (const Key& key : GetParam().keys) editor.apply(key);
  EXPECT_EQ(editor.text(), GetParam().text);
  EXPECT_EQ(editor.cursor(), GetParam().cursor);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, Editing,
    ::testing::Values(
        EditCase{"typing", typed("abc"), "abc", 3},
        EditCase{"overwrite_at_start", typed("abcd") + std::vector{k(KeyKind::home)} + typed("XY"), "XYcd", 2},
        EditCase{"insert_mode", typed("abcd") + std::vector{k(KeyKind::home), k(KeyKind::insert)} + typed("XY"),
                 "XYabcd", 2},
        EditCase{"insert_toggles_back",
                 typed("ab") + std::vector{k(KeyKind::home), k(KeyKind::insert), k(KeyKind::insert)} + typed("X"),
                 "Xb", 1},
        EditCase{"backspace", typed("abc") + std::vector{k(KeyKind::backspace)}, "ab", 2},
        EditCase{"backspace_at_start", std::vector{k(KeyKind::backspace)} + typed("a"), "a", 1},
        EditCase{"backspace_inside", typed("abc") + std::vector{k(KeyKind::left), k(KeyKind::backspace)}, "ac", 1},
        EditCase{"delete_inside", typed("abc") + std::vector{k(KeyKind::home), k(KeyKind::del)}, "bc", 0},
        EditCase{"delete_at_end", typed("abc") + std::vector{k(KeyKind::del)}, "abc", 3},
        EditCase{"left_right_bounds",
                 typed("ab") + std::vector{k(KeyKind::right), k(KeyKind::left), k(KeyKind::left), k(KeyKind::left),
                                           k(KeyKind::left)},
                 "ab", 0},
        EditCase{"end", typed("abc") + std::vector{k(KeyKind::home), k(KeyKind::end)}, "abc", 3},
        EditCase{"escape_erases_all", typed("abc") + std::vector{k(KeyKind::escape)} + typed("d"), "d", 1},
        EditCase{"tab_to_multiple_of_eight", typed("abc") + std::vector{k(KeyKind::tab)} + typed("d"),
                 "abc     d", 9},
        EditCase{"tab_at_stop", typed("abcdefgh") + std::vector{k(KeyKind::tab)}, "abcdefgh        ", 16},
        EditCase{"tab_overwrites", typed("abcdefghij") + std::vector{k(KeyKind::home), k(KeyKind::tab)},
                 "        ij", 8},
        EditCase{"refused_character_changes_nothing", typed("a") + std::vector{k(KeyKind::refused)}, "a", 1}),
    testing::case_name);
// clang-format on

TEST(LineEditor, RefusesThe256thCharacterButStillOverwrites) {
  LineEditor editor;
  // ASSERT, because every check below depends on the line holding exactly 255 characters.
  for (int i = 0; i < 255; ++i) ASSERT_EQ(editor.apply(Key{KeyKind::character, 'a'}), EditOutcome::editing);
  // At the end of the line there is nothing to overwrite, so even in overwrite mode this key would
  // lengthen the text.
  EXPECT_EQ(editor.apply(Key{KeyKind::character, 'b'}), EditOutcome::refused);
  EXPECT_EQ(editor.apply(k(KeyKind::tab)), EditOutcome::refused);
  editor.apply(k(KeyKind::home));
  editor.apply(k(KeyKind::insert));
  // Insert mode lengthens the line wherever the cursor stands, so a full line refuses the key at
  // its start too.
  EXPECT_EQ(editor.apply(Key{KeyKind::character, 'b'}), EditOutcome::refused);
  editor.apply(k(KeyKind::insert));
  // Back in overwrite mode the key replaces the first "a" and the length stays 255. The "b" in
  // front also shows that the refused insert did not move the cursor.
  EXPECT_EQ(editor.apply(Key{KeyKind::character, 'b'}), EditOutcome::editing);
  EXPECT_EQ(editor.text(), "b" + std::string(254, 'a'));
}

TEST(LineEditor, TabThatWouldPass255IsRefusedWhole) {
  LineEditor editor;
  for (int i = 0; i < 250; ++i) editor.apply(Key{KeyKind::character, 'a'});
  // From 250 the next stop is 256, six spaces away and one past the limit. The five that would fit
  // are not written either.
  EXPECT_EQ(editor.apply(k(KeyKind::tab)), EditOutcome::refused);
  EXPECT_EQ(editor.text().size(), 250u);
}

TEST(LineEditor, EnterAndBreakEndTheLine) {
  LineEditor editor;
  EXPECT_EQ(editor.apply(k(KeyKind::enter)), EditOutcome::done);
  // The same editor takes another key after reporting done.
  EXPECT_EQ(editor.apply(k(KeyKind::break_key)), EditOutcome::break_key);
}

TEST(LineEditor, EditingInsideAWrappedValueRedrawsTheRestOfIt) {
  ScreenModel screen;
  screen.clear();
  // The prompt fills columns 0 to 26, so the value starts at column 27 and has 53 cells left in
  // the 80-column row.
  screen.print_text(std::string(27, 'p'));
  screen.begin_edit();
  LineEditor editor;
  // The 53 "a"s fill row 0 to column 79 and "bcdef" wraps to columns 0 to 4 of row 1. The screen
  // is shown after every key, so each redraw starts from the one before.
  for (const Key& key : typed(std::string(53, 'a') + "bcdef")) {
    editor.apply(key);
    screen.show_edit(editor.text(), editor.cursor());
  }
  EXPECT_EQ(screen.at(1, 0).glyph, 'b');
  // Insert one character before the row's end: the rest moves along.
  for (const Key& key : std::vector{k(KeyKind::home), k(KeyKind::insert), Key{KeyKind::character, 'X'}}) {
    editor.apply(key);
    screen.show_edit(editor.text(), editor.cursor());
  }
  // X takes column 27 and pushes the last "a" over the row's end to (1, 0), which moves "f" from
  // column 4 to 5.
  EXPECT_EQ(screen.at(0, 27).glyph, 'X');
  EXPECT_EQ(screen.at(0, 79).glyph, 'a');
  EXPECT_EQ(screen.at(1, 0).glyph, 'a');
  EXPECT_EQ(screen.at(1, 5).glyph, 'f');
  EXPECT_EQ(screen.cursor(), (Position{0, 28}));
  // Deleting from the start pulls it back and blanks the last cell.
  for (const Key& key : std::vector{k(KeyKind::home), k(KeyKind::del), k(KeyKind::del)}) {
    editor.apply(key);
    screen.show_edit(editor.text(), editor.cursor());
  }
  // The first delete removes X and the second an "a". With 52 "a"s left, "b" returns to column 79
  // and "f" ends at column 3, so the two cells it leaves behind must be blank.
  EXPECT_EQ(screen.at(1, 3).glyph, 'f');
  EXPECT_EQ(screen.at(1, 4).glyph, ' ');
  EXPECT_EQ(screen.at(1, 5).glyph, ' ');
}

}  // namespace
}  // namespace qrv
