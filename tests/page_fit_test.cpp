// Page options that make one sheet hold exactly one 66-line copy of 80
// columns, as a text filter computes lines and columns from them.
#include "printer/page_fit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/named_case.h"

namespace qrv {
namespace {

struct SheetCase {
  const char* name;
  Sheet sheet;
};

class SheetSizes : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetSizes, HoldOneCopyExactly) {
  const Sheet& sheet = GetParam().sheet;
  const PageLayout layout = layout_for(sheet);
  const int lines = static_cast<int>((sheet.length - layout.top - layout.bottom) / 72.0 * layout.lines_per_inch);
  const int columns = static_cast<int>((sheet.width - layout.left - layout.right) / 72.0 * layout.characters_per_inch);
  EXPECT_EQ(lines, page_lines);
  // Room to spare, so that a filter's rounding keeps the last line.
  EXPECT_GE(sheet.length - layout.top - layout.bottom - page_lines * 72.0 / layout.lines_per_inch, 0.5);
  EXPECT_GE(sheet.width - layout.left - layout.right - printer_width * 72.0 / layout.characters_per_inch, 0.5);
  EXPECT_GE(columns, printer_width);
  EXPECT_LT(columns, printer_width + 2);
  EXPECT_GE(layout.top, std::ceil(sheet.hardware_top));
  EXPECT_GE(layout.bottom, std::ceil(sheet.hardware_bottom));
  EXPECT_GE(layout.left, std::ceil(sheet.hardware_left));
  EXPECT_GE(layout.right, std::ceil(sheet.hardware_right));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Media, SheetSizes,
    ::testing::Values(SheetCase{"letter", {612, 792}},
                      SheetCase{"a4", {595.28, 841.89}},
                      SheetCase{"legal", {612, 1008}},
                      SheetCase{"letter_with_hardware_margins", {612, 792, 18, 18, 36, 36}},
                      SheetCase{"letter_with_half_inch_margins", {612, 792, 36, 36, 36, 36}},
                      SheetCase{"a4_with_hardware_margins", {595.28, 841.89, 12.1, 12.1, 12.1, 12.1}},
                      SheetCase{"a5", {419.53, 595.28}}),
    testing::case_name);
// clang-format on

TEST(PageFit, LetterKeepsTheLinePrintersColumns) {
  const PageLayout layout = layout_for(Sheet{612, 792});
  EXPECT_EQ(layout.characters_per_inch, 10);
  EXPECT_EQ(layout.left, 17);
}

}  // namespace
}  // namespace qrv
