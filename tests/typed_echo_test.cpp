// The typing echoed on a terminal that can only write on and step back.
#include "screen/typed_echo.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qrv {
namespace {

const Cp437Codec codec("UTF-8");

struct EchoCase {
  const char* name;
  std::vector<std::pair<Text, std::size_t>> edits;  // value and cursor after each key
  // all the echo sends
  std::string bytes;
};

class Echo : public ::testing::TestWithParam<EchoCase> {};

TEST_P(Echo, SendsWhatChangedAndStepsBackToTheCursor) {
  TypedEcho echo(codec);
  echo.begin();
  std::string sent;
  for (const auto& [value, cursor] : GetParam().edits) sent += echo.update(value, cursor);
  EXPECT_EQ(sent, GetParam().bytes);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Edits, Echo,
    ::testing::Values(
        EchoCase{"typing", {{"", 0}, {"a", 1}, {"ab", 2}}, "ab"},
        EchoCase{"backspace_at_the_end", {{"abc", 3}, {"ab", 2}}, "abc\b \b"},
        EchoCase{"left_then_right", {{"abc", 3}, {"abc", 2}, {"abc", 3}}, "abc\bc"},
        EchoCase{"overwrite_after_home", {{"abc", 3}, {"abc", 0}, {"Xbc", 1}}, "abc\b\b\bXbc\b\b"},
        EchoCase{"insert_in_the_middle", {{"ac", 2}, {"ac", 1}, {"abc", 2}}, "ac\bbc\b"},
        EchoCase{"erase_all", {{"abc", 3}, {"", 0}}, "abc\b\b\b   \b\b\b"},
        EchoCase{"pc_set_in_the_terminal's_encoding", {{"Caf\x82", 4}}, "Caf\xc3\xa9"}),
    [](const auto& test_case) {
      std::string name = test_case.param.name;
      std::erase(name, '\'');
      return name;
    });
// clang-format on

TEST(Echo, ANewLineStartsFromNothing) {
  TypedEcho echo(codec);
  echo.begin();
  echo.update("first", 5);
  echo.begin();
  EXPECT_EQ(echo.update("x", 1), "x");
}

}  // namespace
}  // namespace qrv
