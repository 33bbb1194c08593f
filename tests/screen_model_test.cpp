// The screen model's printing, wrapping, scrolling and editing rules.
#include "screen/screen_model.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/named_case.h"

namespace qrv {
namespace {

// Reads a row, counted from 0, as a string without its trailing blanks.
std::string row_text(const ScreenModel& model, int row) {
  std::string text;
  for (int column = 0; column < screen_columns; ++column) text += model.at(row, column).glyph;
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct PrintCase {
  const char* name;
  std::function<void(ScreenModel&)> steps;
  std::vector<std::string> rows;  // rows 1.. as expected, trailing blanks trimmed
  // Row and column count from 0. Column 80 means that the row is full and the wrap is still
  // pending.
  Position position;
};

class Printing : public ::testing::TestWithParam<PrintCase> {};

// Runs the case's steps on a cleared screen. Only the rows listed are compared, so a case adds an
// empty string where the row below must have stayed blank.
TEST_P(Printing, PutsTextWhereTheRulesSay) {
  ScreenModel model;
  model.clear();
  GetParam().steps(model);
  for (std::size_t row = 0; row < GetParam().rows.size(); ++row)
    EXPECT_EQ(row_text(model, static_cast<int>(row)), GetParam().rows[row]) << "row " << row + 1;
  EXPECT_EQ(model.position(), GetParam().position);
}

// Being at namespace scope, it can be used by the lambdas below, which capture nothing.
const std::string x80(80, 'x');

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, Printing,
    ::testing::Values(
        PrintCase{"eightieth_character_stays_on_its_row",
                  [](ScreenModel& m) { m.print_text(x80); }, {x80, ""}, {0, 80}},
        PrintCase{"wrap_only_when_another_character_follows",
                  [](ScreenModel& m) { m.print_text(x80 + "y"); }, {x80, "y"}, {1, 1}},
        PrintCase{"line_after_a_full_row_adds_no_empty_row",
                  [](ScreenModel& m) { m.print_line(x80); m.print_line("next"); },
                  {x80, "next", ""}, {2, 0}},
        PrintCase{"text_longer_than_the_rest_starts_a_new_line",
                  [](ScreenModel& m) { m.print_text(std::string(75, 'a')); m.print_text("bcdefg"); },
                  {std::string(75, 'a'), "bcdefg"}, {1, 6}},
        PrintCase{"text_that_fits_the_rest_stays",
                  [](ScreenModel& m) { m.print_text(std::string(75, 'a')); m.print_text("bcdef"); },
                  {std::string(75, 'a') + "bcdef", ""}, {0, 80}},
        PrintCase{"long_text_at_column_one_wraps_by_character",
                  [](ScreenModel& m) { m.print_text(std::string(170, 'z')); },
                  {std::string(80, 'z'), std::string(80, 'z'), std::string(10, 'z')}, {2, 10}},
        PrintCase{"ending_text_moves_with_cr_and_lf",
                  [](ScreenModel& m) { m.print_text("abc"); m.write_ending("\r\nX in Y\r\n"); },
                  {"abc", "X in Y", ""}, {2, 0}}),
    testing::case_name);
// clang-format on

TEST(ScreenModel, ColourSevenUntilSetAndClearsInTheCurrentColour) {
  ScreenModel model;
  // Printed before any clear or set_color, to check the colour a new model starts with.
  model.print_text("a");
  EXPECT_EQ(model.at(0, 0).color, 7);
  model.set_color(13);
  model.clear();
  // The last cell of row 25, so the clear covers the whole screen, in the colour set before it.
  EXPECT_EQ(model.at(24, 79), (Cell{' ', 13}));
  EXPECT_EQ(model.position(), (Position{0, 0}));
  // A colour above 15 must reach the cell unchanged.
  model.set_color(27);
  model.print_text("b");
  EXPECT_EQ(model.at(0, 0), (Cell{'b', 27}));
}

TEST(ScreenModel, PrintLineOnRow24ScrollsRowsOneTo24Only) {
  ScreenModel model;
  model.clear();
  // The first 23 lines bring the position to row 24. The 24th is printed there, and its line end
  // scrolls once: "row 1" is lost and "row 24" moves up to index 22.
  for (int row = 1; row <= 24; ++row) model.print_line("row " + std::to_string(row));
  EXPECT_EQ(model.scroll_count(), 1u);
  EXPECT_EQ(row_text(model, 0), "row 2");
  EXPECT_EQ(row_text(model, 22), "row 24");
  EXPECT_EQ(row_text(model, 23), "");
  EXPECT_EQ(row_text(model, 24), "");
  model.set_color(12);
  model.print_line("more");
  // The row that a scroll brings in is blank in the current colour, 12, not in the colour of the
  // text before it.
  EXPECT_EQ(model.at(23, 5), (Cell{' ', 12}));
  EXPECT_EQ(model.position(), (Position{23, 0}));
}

TEST(ScreenModel, EditedValueWrapsShrinksAndLeavesThePositionAtTheCursor) {
  ScreenModel model;
  model.clear();
  model.set_color(10);
  model.print_text(std::string(27, 'p'));
  // The edit starts where printing stopped, at column index 27, which leaves 53 cells on this row.
  model.begin_edit();
  EXPECT_TRUE(model.cursor_visible());
  // The second argument is the cursor's offset in the value. Of 60 characters 53 fit and 7 wrap,
  // so the cursor is at row 1, column 7.
  model.show_edit(std::string(60, 'v'), 60);
  EXPECT_EQ(row_text(model, 0), std::string(27, 'p') + std::string(53, 'v'));
  EXPECT_EQ(row_text(model, 1), std::string(7, 'v'));
  EXPECT_EQ(model.cursor(), (Position{1, 7}));
  // The shorter value must also blank the 7 cells that the longer one had used on the next row.
  model.show_edit(std::string(53, 'w'), 53);  // ends at column 80
  EXPECT_EQ(row_text(model, 1), "");
  EXPECT_EQ(model.position(), (Position{0, 80}));
  // The print position may be 80, past the last cell, but the cursor has to be shown on a real
  // cell, so it stays at 79.
  EXPECT_EQ(model.cursor(), (Position{0, 79}));
  // Ending with the cursor at offset 10 puts the position at 27 + 10 = 37, inside the value, whose
  // text stays on the screen.
  model.end_edit(std::string(53, 'w'), 10);
  EXPECT_FALSE(model.cursor_visible());
  EXPECT_EQ(model.position(), (Position{0, 37}));
  EXPECT_EQ(model.at(0, 40), (Cell{'w', 10}));
}

TEST(ScreenModel, EditedValueGrowingPastRow24Scrolls) {
  ScreenModel model;
  model.clear();
  // 23 lines leave the position on row 24 without a scroll, so the scroll counted below is the
  // edit's own.
  for (int row = 1; row <= 23; ++row) model.print_line("row " + std::to_string(row));
  model.print_text(std::string(27, 'p'));
  model.begin_edit();
  // 27 + 100 = 127 cells need a second row: 80 and 47. The scroll moves the prompt's row up to
  // index 22, and the edit's start has to move with it, or end_edit would put the position on a
  // wrong row.
  model.show_edit(std::string(100, 'v'), 100);
  EXPECT_EQ(model.scroll_count(), 1u);
  EXPECT_EQ(row_text(model, 22), std::string(27, 'p') + std::string(53, 'v'));
  EXPECT_EQ(row_text(model, 23), std::string(47, 'v'));
  model.end_edit(std::string(100, 'v'), 100);
  EXPECT_EQ(model.position(), (Position{23, 47}));
}

}  // namespace
}  // namespace qrv

namespace qrv {
namespace {

// Found by fuzzing: output between edits scrolled the edit's start off the
// screen, and the next edit drew above row 1.
TEST(ScreenModel, OutputEndsAnEditSoTheNextStartsAtThePrintPosition) {
  ScreenModel model;
  model.clear();
  model.begin_edit();
  model.show_edit("ab", 2);
  // 40 line ends are more than the screen has rows, so the row where the edit began is long gone.
  // end_edit is deliberately not called.
  for (int i = 0; i < 40; ++i) model.write_ending("\r\n*Break*");
  model.show_edit("cd", 2);
  // "*Break*" fills columns 0 to 6 of row 24, so "cd" goes to columns 7 and 8 and the position
  // ends at 9.
  EXPECT_EQ(model.position(), (Position{23, 9}));
  EXPECT_EQ(model.at(23, 7).glyph, 'c');
}

}  // namespace
}  // namespace qrv
