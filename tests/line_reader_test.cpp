// Lines from redirected input: line ends, control bytes, the length limit
// and the conversion to the PC character set.
#include "keyboard/line_reader.h"

#include <iconv.h>

#include <gtest/gtest.h>

#include "device_interfaces/device_outcomes.h"
#include "screen/stream_screen.h"
#include "tests/support/named_case.h"
#include "tests/support/run_harness.h"

namespace qrv::testing {
namespace {

// Gathers lines until next_line() throws, which is how it reports the end of input; the lines read
// before that are still returned.
std::vector<std::string> read_all(const std::string& input, std::size_t chunk = 4096) {
  const Cp437Codec codec("UTF-8");
  StringSource source(input, chunk);
  ScriptedBreaks breaks;
  LineReader reader(source, codec, breaks);
  std::vector<std::string> lines;
  try {
    for (;;) lines.push_back(reader.next_line());
  } catch (const DeviceFailure& failure) {
    // Tells the end of input from another device failure. An overlong line, as in endless_line,
    // must end with this same message.
    EXPECT_EQ(failure.message, "Input past end of file");
  }
  return lines;
}

using Lines = std::vector<std::string>;

// Redirected input, and the lines read from it.
using ReadCase = InputCase<Lines>;

class ReadLines : public ::testing::TestWithParam<ReadCase> {};

// Small chunks part a CR from its LF and cut UTF-8 characters between reads, and the lines must
// not change. Text past 255 characters is dropped up to the line's end. A tab is cut there too,
// unlike in LineEditor: 250 characters and a tab give five spaces, and the "b" after it is lost.
TEST_P(ReadLines, AsTheClerkTypedThem) {
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4096}})
    EXPECT_EQ(read_all(GetParam().input, chunk), GetParam().expected) << "chunk " << chunk;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLines,
    ::testing::Values(
        ReadCase{"lf", "a\nb\n", {"a", "b"}},
        ReadCase{"crlf", "a\r\nb\r\n", {"a", "b"}},
        ReadCase{"cr", "a\rb\r", {"a", "b"}},
        ReadCase{"empty_lines", "\n\r\n\r\n", {"", "", ""}},
        ReadCase{"cr_cr", "a\r\rb\n", {"a", "", "b"}},
        ReadCase{"last_line_unterminated", "a\nb", {"a", "b"}},
        ReadCase{"nothing", "", {}},
        ReadCase{"spaces_kept", "  a b  \n", {"  a b  "}},
        ReadCase{"tab_to_eight", "\tx\tyz\n", {"        x       yz"}},
        ReadCase{"controls_dropped", "a\x01\x1b[31mb\x7f\x08" "c\n", {"a[31mbc"}},
        ReadCase{"pc_set", "Caf\xc3\xa9 \xc2\xbd \xe2\x96\x91\n", {"Caf\x82 \xab \xb0"}},
        ReadCase{"not_in_pc_set", "\xe2\x82\xac \xc5\x82\n", {"? ?"}},
        ReadCase{"broken_utf8", "\xc3X\xff\n", {"?X?"}},
        ReadCase{"limit", std::string(300, 'a') + "\nnext\n", {std::string(255, 'a'), "next"}},
        ReadCase{"longest_line", std::string(longest_input_line - 1, 'a') + "\n", {std::string(255, 'a')}},
        ReadCase{"endless_line", "a\n" + std::string(longest_input_line + 1, '\0') + "\n", {"a"}},
        ReadCase{"tab_at_limit", std::string(250, 'a') + "\tb\n", {std::string(250, 'a') + "     "}}),
    case_name);
// clang-format on

TEST(LineReader, EchoesTheLineOnTheScreen) {
  const Cp437Codec codec("UTF-8");
  StringSource source("Caf\xc3\xa9\n");
  ScriptedBreaks breaks;
  LineReader reader(source, codec, breaks);
  StringSink sink;
  StreamScreen screen(sink, codec);
  EXPECT_EQ(reader.read_value(screen), "Caf\x82");
  // The codec is used both ways: C3 A9 comes in, is held as 82, and goes out as C3 A9 again. The
  // line's newline is not echoed.
  EXPECT_EQ(sink.bytes(), "Caf\xc3\xa9");
}

TEST(Cp437Codec, AnAsciiOnlyOutsideShowsQuestionMarks) {
  const Cp437Codec latin("ISO-8859-1");
  // Latin-1 has the e with acute, as E9, but no shade block, so B0 becomes a question mark.
  EXPECT_EQ(latin.to_outside("Caf\x82 \xb0"), "Caf\xe9 ?");
  EXPECT_EQ(latin.to_pc("\xe9"), '\x82');
  // C3 would lead a two-byte character in UTF-8; here each byte stands alone.
  EXPECT_EQ(latin.character_length(0xC3), 1u);
}

// The built-in UTF-8 table is the C library's own IBM437 conversion.
TEST(Cp437Codec, TheUtf8TableMatchesTheSystemsConversion) {
  const Cp437Codec codec("UTF-8");
  // iconv_open takes the target set first, then the source.
  iconv_t system = iconv_open("UTF-8", "IBM437");
  ASSERT_NE(system, reinterpret_cast<iconv_t>(-1));
  // An int, since a one-byte counter could never reach 0x100 and end the loop. Control bytes, 0x7F
  // among them, are not compared.
  for (int byte = 0x20; byte < 0x100; ++byte) {
    if (byte == 0x7F) continue;
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    // iconv moves these pointers and lowers the counts, so they are set afresh for each byte.
    char* in_at = in;
    char* out_at = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    ASSERT_NE(iconv(system, &in_at, &in_left, &out_at, &out_left), static_cast<std::size_t>(-1));
    // out_at now stands just past the last byte written: for 82 the range is the two bytes C3 A9.
    const std::string expected(out, out_at);
    EXPECT_EQ(codec.to_outside(std::string(1, static_cast<char>(byte))), expected) << "byte " << byte;
    EXPECT_EQ(codec.to_pc(expected), static_cast<char>(byte)) << "byte " << byte;
  }
  iconv_close(system);
}

}  // namespace
}  // namespace qrv::testing
