// Keys from what real terminals send.
#include "keyboard/key_decoder.h"

#include <gtest/gtest.h>

#include "terminfo/terminal_description.h"
#include "tests/support/named_case.h"

namespace qrv {
namespace {

using namespace std::chrono_literals;
using Keys = std::vector<Key>;

const Cp437Codec codec("UTF-8");

Key k(KeyKind kind) { return Key{kind}; }
// The character is a byte of the PC set, not of the terminal's encoding: the UTF-8 bytes C3 A9 are
// expected as ch('\x82').
Key ch(char c) { return Key{KeyKind::character, c}; }

// The keys of a terminal without an entry: the forms any terminal may
// send, its quirks beside the entries say.
KeyRules without_entry() { return TerminalDescription{}.keys; }

Keys decode(std::string_view bytes, std::size_t chunk, KeyRules rules = without_entry()) {
  KeyDecoder decoder(codec, rules);
  const auto start = KeyDecoder::time_point{};
  Keys keys;
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    const auto got = decoder.feed(bytes.substr(at, chunk), start);
    keys.insert(keys.end(), got.begin(), got.end());
  }
  const auto rest = decoder.expire(start + 1s);
  keys.insert(keys.end(), rest.begin(), rest.end());
  return keys;
}

KeyRules gap_rules(std::chrono::milliseconds gap) {
  KeyRules rules = without_entry();
  rules.sequence_gap = gap;
  return rules;
}

// The bytes a terminal sends, and the keys they are.
using DecodeCase = testing::InputCase<Keys>;

class Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, WholeAndSplitAcrossReads) {
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{64}})
    EXPECT_EQ(decode(GetParam().input, chunk), GetParam().expected) << "chunk " << chunk;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Terminals, Decoding,
    ::testing::Values(
        DecodeCase{"arrows_normal", "\x1b[C\x1b[D\x1b[A\x1b[B",
                   {k(KeyKind::right), k(KeyKind::left), k(KeyKind::inert), k(KeyKind::inert)}},
        DecodeCase{"arrows_application", "\x1bOC\x1bOD\x1bOA", {k(KeyKind::right), k(KeyKind::left), k(KeyKind::inert)}},
        DecodeCase{"keypad_application", "\x1bOq\x1bOp\x1bOn\x1bOk\x1bOM", {ch('1'), ch('0'), ch('.'), ch('+'),
                                                                         k(KeyKind::enter)}},
        DecodeCase{"home_end_xterm", "\x1b[H\x1b[F\x1bOH\x1bOF",
                   {k(KeyKind::home), k(KeyKind::end), k(KeyKind::home), k(KeyKind::end)}},
        DecodeCase{"home_end_console_tmux", "\x1b[1~\x1b[4~", {k(KeyKind::home), k(KeyKind::end)}},
        DecodeCase{"home_end_xterm_as_vt52", "\x1bH\x1b" "F", {k(KeyKind::home), k(KeyKind::end)}},
        DecodeCase{"home_end_rxvt", "\x1b[7~\x1b[8~", {k(KeyKind::home), k(KeyKind::end)}},
        DecodeCase{"insert_delete", "\x1b[2~\x1b[3~", {k(KeyKind::insert), k(KeyKind::del)}},
        DecodeCase{"modified_keys", "\x1b[1;5C\x1b[3;2~", {k(KeyKind::right), k(KeyKind::del)}},
        DecodeCase{"backspaces", "\x7f\x08", {k(KeyKind::backspace), k(KeyKind::backspace)}},
        DecodeCase{"enter_cr_lf_crlf", "\r\n\r\n", {k(KeyKind::enter), k(KeyKind::enter)}},
        DecodeCase{"lf_alone", "a\nb", {ch('a'), k(KeyKind::enter), ch('b')}},
        DecodeCase{"tab_break_suspend", "\t\x03\x1a", {k(KeyKind::tab), k(KeyKind::break_key), k(KeyKind::suspend)}},
        // Every other control byte is a key that edits nothing: NUL, ^A, ^O,
        // ^Q, ^S, ^V, ^\\.
        DecodeCase{"other_controls_edit_nothing", std::string("\0\x01\x0f\x11\x13\x16\x1cx", 8),
                   {k(KeyKind::inert), k(KeyKind::inert), k(KeyKind::inert), k(KeyKind::inert), k(KeyKind::inert),
                    k(KeyKind::inert), k(KeyKind::inert), ch('x')}},
        // Keys that edit nothing are keys all the same: the editor beeps.
        DecodeCase{"keys_that_edit_nothing", "\x1b[15~\x1bOP\x1b[Z\x1b[?1;2c\x1b[[A\x1b[200~\x1b[Px",
                   {k(KeyKind::inert), k(KeyKind::inert), k(KeyKind::inert), k(KeyKind::inert), k(KeyKind::inert),
                    k(KeyKind::inert), k(KeyKind::inert), ch('x')}},
        DecodeCase{"huge_number", "\x1b[99999999999999~\x1b[10000000003~x",
                   {k(KeyKind::inert), k(KeyKind::inert), ch('x')}},
        // Reports of a mouse the program never asked for are no keys.
        DecodeCase{"mouse_reports_dropped", "\x1b[M !!\x1b[<0;12;5M\x1b[<0;12;5mx", {ch('x')}},
        // The VT52's keypad in application mode, xterm's in its VT52 mode
        // with its operators, and xterm's F4 there.
        DecodeCase{"vt52_keypad", "\x1b?p\x1b?q\x1b?y\x1b?n\x1b?m\x1b?l\x1b?M",
                   {ch('0'), ch('1'), ch('9'), ch('.'), ch('-'), ch(','), k(KeyKind::enter)}},
        DecodeCase{"xterm_vt52_operators_and_f4", "\x1b?k\x1b?j\x1b?o\x1bS", {ch('+'), ch('*'), ch('/'),
                                                                            k(KeyKind::inert)}},
        // rxvt's Shift and Ctrl with the arrows and the editing keys.
        DecodeCase{"rxvt_shifted_arrows", "\x1b[a\x1b[b\x1b[c\x1b[d",
                   {k(KeyKind::inert), k(KeyKind::inert), k(KeyKind::right), k(KeyKind::left)}},
        DecodeCase{"rxvt_ctrl_arrows", "\x1bOa\x1bOb\x1bOc\x1bOd",
                   {k(KeyKind::inert), k(KeyKind::inert), k(KeyKind::right), k(KeyKind::left)}},
        DecodeCase{"rxvt_modified_editing_keys", "\x1b[7$\x1b[8^\x1b[3@\x1b[2$\x1b[5$",
                   {k(KeyKind::home), k(KeyKind::end), k(KeyKind::del), k(KeyKind::insert), k(KeyKind::inert)}},
        // A terminal's strings, whole or cut short by the pause, are no keys.
        DecodeCase{"terminal_strings_dropped",
                   "a\x1bP!|00000000\x1b\\\x1bP>|XTerm(390)\x1b\\\x1b]11;rgb:0000/0000/0000\x1b\\"
                   "\x1b]10;rgb:ffff/ffff/ffff\a\x1b_Gi=1;OK\x1b\\\x1b^pm\x1b\\\x1bXsos\x1b\\b",
                   {ch('a'), ch('b')}},
        DecodeCase{"terminal_string_cut_short", "a\x1b]11;rgb:00", {ch('a')}},
        // Alt with a character (Esc and the character together) is a key
        // the program does not know; Alt with any other key is that key.
        DecodeCase{"alt_with_letters", "abcd\x1bxy\x1bP", {ch('a'), ch('b'), ch('c'), ch('d'), k(KeyKind::inert),
                                                          ch('y'), k(KeyKind::inert)}},
        DecodeCase{"alt_with_utf8", "\x1b\xc3\xa9z\x1b\xe2\x82\xac", {k(KeyKind::inert), ch('z'),
                                                                        k(KeyKind::inert)}},
        DecodeCase{"alt_bracket_then_letters", "\x1b[eb", {k(KeyKind::inert), ch('e'), ch('b')}},
        DecodeCase{"alt_bracket_then_enter", "\x1b[1\r", {k(KeyKind::inert), ch('1'), k(KeyKind::enter)}},
        DecodeCase{"alt_with_keys", "\x1b\x1b[D\x1b\x1bOD\x1b\x7f\x1b\r",
                   {k(KeyKind::left), k(KeyKind::left), k(KeyKind::backspace), k(KeyKind::enter)}},
        DecodeCase{"lone_escape_after_pause", "a\x1b", {ch('a'), k(KeyKind::escape)}},
        DecodeCase{"two_escapes", "\x1b\x1b", {k(KeyKind::escape), k(KeyKind::escape)}},
        DecodeCase{"alt_with_capital_o", "\x1bOK", {k(KeyKind::inert), ch('K')}},
        // A BREAK on the line, as the terminal marks it (PARMRK), is the
        // break key; a NUL typed as Ctrl-Space is not; FF FF is one FF.
        DecodeCase{"break_on_the_line", std::string("a\xff\0\0b\0", 6), {ch('a'), k(KeyKind::break_key), ch('b'),
                                                                       k(KeyKind::inert)}},
        DecodeCase{"garbled_byte_dropped", std::string("\xff\0xy", 4), {ch('y')}},
        DecodeCase{"utf8_to_pc_set", "\xc3\xa9\xc3\x9c\xe2\x95\x94", {ch('\x82'), ch('\x9a'), ch('\xc9')}},
        DecodeCase{"utf8_without_pc_form", "\xe2\x82\xac!", {k(KeyKind::refused), ch('!')}},
        DecodeCase{"utf8_cut_short", "\xc3z", {k(KeyKind::refused), ch('z')}}),
    testing::case_name);
// clang-format on

TEST(KeyDecoder, EscBracketPIsPauseOnlyWhereTheRulesSaySo) {
  // The Linux console's Pause; xterm's Shift-F1 has a parameter.
  EXPECT_EQ(decode("a\x1b[P\x1b[1;2Pb", 1, read_terminal_description("linux").keys),
            (Keys{ch('a'), k(KeyKind::pause), k(KeyKind::inert), ch('b')}));
  EXPECT_EQ(decode("a\x1b[Pb", 1, KeyRules{}), (Keys{ch('a'), k(KeyKind::inert), ch('b')}));
  EXPECT_EQ(decode("a\x1b[Pb", 1, without_entry()), (Keys{ch('a'), k(KeyKind::inert), ch('b')}));
}

// An entry's strings, as a Wyse, an IBM 3151 and cons25 list theirs, before
// the common forms they clash with; split across reads or not.
TEST(KeyDecoder, TheEntrysStringsComeFirst) {
  KeyRules rules;
  rules.entry_keys.add("\b", k(KeyKind::left));
  rules.entry_keys.add("\b", k(KeyKind::backspace));  // the first stays
  rules.entry_keys.add("\n", k(KeyKind::inert));      // Down
  rules.entry_keys.add("\x1bW", k(KeyKind::del));
  rules.entry_keys.add("\x01@\r", k(KeyKind::inert));  // F1, ending in CR
  rules.entry_keys.add("\x1bP \b", k(KeyKind::insert));
  rules.entry_keys.add("\x1b[M", k(KeyKind::inert));  // cons25's F1, elsewhere a mouse report's start
  rules.entry_keys.add("\x7f", k(KeyKind::del));
  const std::string typed = "a\b\n\x1bW\x01@\r\x1bP \b\x1b[Mb\x7f\x1b[D\r";
  const Keys keys{ch('a'),           k(KeyKind::left),   k(KeyKind::inert), k(KeyKind::del),
                  k(KeyKind::inert), k(KeyKind::insert), k(KeyKind::inert), ch('b'),
                  k(KeyKind::del),   k(KeyKind::left),   k(KeyKind::enter)};
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{64}})
    EXPECT_EQ(decode(typed, chunk, rules), keys) << "chunk " << chunk;
  // Where a string the entry lists goes no further, its start is read as
  // what else it is: ^A, a key that edits nothing, then what was typed;
  // ESC P, a terminal's string (DCS).
  EXPECT_EQ(decode("\x01@x", 1, rules), (Keys{k(KeyKind::inert), ch('@'), ch('x')}));
  EXPECT_EQ(decode("\x1bPx\x01\x1b\\z", 1, rules), Keys{ch('z')});
}

// Entries that list the start of a mouse report (kmous) have it dropped
// whole all the same, with the bytes after it: none is typed.
TEST(KeyDecoder, AMouseReportIsNoKeyWhateverTheEntryLists) {
  for (const char* term : {"xterm", "st-256color", "screen", "tmux-256color", "linux"}) {
    const KeyRules rules = read_terminal_description(term).keys;
    EXPECT_EQ(decode("\x1b[M !!\x1b[<0;12;5Mx", 64, rules), Keys{ch('x')}) << term;
  }
}

// The keypad's digits in application mode, as rxvt and st send them with
// Num Lock off, are the cursor keys under the digits; elsewhere the digits.
TEST(KeyDecoder, KeypadFormsAreCursorKeysWhereTheRulesSaySo) {
  const std::string keypad = "\x1bOw\x1bOq\x1bOt\x1bOv\x1bOn\x1bOp\x1bOx\x1bOu\x1bOk\x1bOM";
  EXPECT_EQ(decode(keypad, 1, read_terminal_description("st").keys),
            (Keys{k(KeyKind::home), k(KeyKind::end), k(KeyKind::left), k(KeyKind::right), k(KeyKind::del),
                  k(KeyKind::insert), k(KeyKind::inert), k(KeyKind::inert), ch('+'), k(KeyKind::enter)}));
  EXPECT_EQ(decode(keypad, 1, without_entry()),
            (Keys{ch('7'), ch('1'), ch('4'), ch('6'), ch('.'), ch('0'), ch('8'), ch('5'), ch('+'), k(KeyKind::enter)}));
}

// Keys as each entry's terminal sends them: the keypad's application
// forms as the keys their labels name (the VT52 and VT100 entries call
// some of them function keys), and the shifted editing keys the entries
// list as keys of their own as the keys themselves.
struct EntryFormsCase {
  const char* term;
  // A row that holds a NUL must give its length, or the string would end there: the break row
  // passes 6 to keep the two NULs after FF and the one after b.
  std::string bytes;
  Keys keys;
};

TEST(KeyDecoder, EachEntrysKeypadAndShiftedKeys) {
  const EntryFormsCase cases[] = {
      {"vt52", "\x1b?p\x1b?y\x1b?t\x1b?n\x1b?M", {ch('0'), ch('9'), ch('4'), ch('.'), k(KeyKind::enter)}},
      {"vt100", "\x1bOy\x1bOt\x1bOw\x1bOl\x1bOx", {ch('9'), ch('4'), ch('7'), ch(','), ch('8')}},
      {"rxvt-unicode",
       "\x1bOw\x1bOt\x1b[7$\x1bOd\x1b[c\x1b[3$",
       {k(KeyKind::home), k(KeyKind::left), k(KeyKind::home), k(KeyKind::left), k(KeyKind::right), k(KeyKind::del)}},
      {"st-256color",
       "\x1bOt\x1bOv\x1b[1;2D\x1b[1;2H\x1b[3;2~",
       {k(KeyKind::left), k(KeyKind::right), k(KeyKind::left), k(KeyKind::home), k(KeyKind::del)}},
      {"xterm-256color",
       "\x1b[1;2D\x1b[1;2C\x1b[1;2H\x1b[1;2F\x1b[3;2~\x1bOw",
       {k(KeyKind::left), k(KeyKind::right), k(KeyKind::home), k(KeyKind::end), k(KeyKind::del), ch('7')}},
  };
  for (const EntryFormsCase& entry : cases)
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{64}})
      EXPECT_EQ(decode(entry.bytes, chunk, read_terminal_description(entry.term).keys), entry.keys)
          << entry.term << ", chunk " << chunk;
}

// The forms each kind of terminal sends beside its entry: the ones any
// terminal may send (xterm's Home and End in its VT52 mode, rxvt's Shift
// and Ctrl with an arrow), and those of its own: the keypad's cursor keys
// of st and rxvt, the Linux console's Pause.
TEST(KeyDecoder, EachTerminalKindsFormsBesideItsEntry) {
  const std::string typed =
      "\x1bH\x1b"
      "F\x1b[c\x1bOd\x1b[a\x1bOw\x1bOn\x1b[P";
  const Keys common{k(KeyKind::home), k(KeyKind::end), k(KeyKind::right), k(KeyKind::left), k(KeyKind::inert)};
  const auto then = [&common](Keys own) {
    Keys keys = common;
    keys.insert(keys.end(), own.begin(), own.end());
    return keys;
  };
  const EntryFormsCase cases[] = {
      {nullptr, typed, then({ch('7'), ch('.'), k(KeyKind::inert)})},
      {"xterm-256color", typed, then({ch('7'), ch('.'), k(KeyKind::inert)})},
      {"screen", typed, then({ch('7'), ch('.'), k(KeyKind::inert)})},
      {"tmux-256color", typed, then({ch('7'), ch('.'), k(KeyKind::inert)})},
      {"vt52", typed, then({ch('7'), ch('.'), k(KeyKind::inert)})},
      {"vt100", typed, then({ch('7'), ch('.'), k(KeyKind::inert)})},
      {"dumb", typed, then({ch('7'), ch('.'), k(KeyKind::inert)})},
      {"st-256color", typed, then({k(KeyKind::home), k(KeyKind::del), k(KeyKind::inert)})},
      {"stterm", typed, then({k(KeyKind::home), k(KeyKind::del), k(KeyKind::inert)})},
      {"rxvt-unicode-256color", typed, then({k(KeyKind::home), k(KeyKind::del), k(KeyKind::inert)})},
      {"rxvt", typed, then({k(KeyKind::home), k(KeyKind::del), k(KeyKind::inert)})},
      {"linux", typed, then({ch('7'), ch('.'), k(KeyKind::pause)})},
  };
  for (const EntryFormsCase& entry : cases)
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{64}})
      EXPECT_EQ(decode(entry.bytes, chunk, read_terminal_description(entry.term).keys), entry.keys)
          << (entry.term ? entry.term : "no entry") << ", chunk " << chunk;
}

TEST(KeyDecoder, AMarkedFFIsOneTypedFF) {
  const Cp437Codec latin1("ISO-8859-1");  // where a typed FF is a character (y with diaeresis)
  KeyDecoder decoder(latin1, {});
  // PARMRK doubles a real FF to tell it from the FF that starts a mark, so the pair must give one
  // key. Latin-1 FF is 98 in the PC set.
  EXPECT_EQ(decoder.feed("\xff\xff", KeyDecoder::time_point{}), Keys{ch('\x98')});
}

TEST(KeyDecoder, LoneEscapeWaitsForItsPause) {
  KeyDecoder decoder(codec, gap_rules(10ms));
  const auto start = KeyDecoder::time_point{} + 1h;
  EXPECT_TRUE(decoder.feed("\x1b", start).empty());
  EXPECT_EQ(decoder.deadline(), start + 10ms);
  EXPECT_TRUE(decoder.expire(start + 9ms).empty());
  EXPECT_EQ(decoder.expire(start + 10ms), Keys{k(KeyKind::escape)});
  EXPECT_EQ(decoder.deadline(), std::nullopt);
}

// Each byte of a sequence within the gap of the one before: a key; after
// the gap, the bytes so far are keys of their own, and what follows is
// read afresh.
TEST(KeyDecoder, ASequenceIsBytesCloseTogether) {
  const auto start = KeyDecoder::time_point{} + 1h;
  {
    KeyDecoder decoder(codec, gap_rules(10ms));
    EXPECT_TRUE(decoder.feed("\x1b", start).empty());
    EXPECT_TRUE(decoder.feed("[", start + 8ms).empty());
    EXPECT_EQ(decoder.feed("D", start + 16ms), Keys{k(KeyKind::left)});
    EXPECT_EQ(decoder.deadline(), std::nullopt);
  }
  {
    KeyDecoder decoder(codec, gap_rules(10ms));
    EXPECT_TRUE(decoder.feed("\x1bO", start).empty());
    EXPECT_EQ(decoder.expire(start + 10ms), Keys{k(KeyKind::inert)});  // Alt-O
    EXPECT_EQ(decoder.feed("A", start + 20ms), Keys{ch('A')});
  }
}

// Esc, then O or [ and each letter, each key a pause after the one before,
// decided as the keyboard does: expired at the deadline when nothing came.
// However short the pause, past the gap each key is typed as it was.
TEST(KeyDecoder, EscapeThenEachLetterAfterAPause) {
  for (const auto pause : {5ms, 20ms, 50ms})
    for (const char prefix : {'O', '['})
      for (const std::string letters : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"})
        for (const char letter : letters) {
          KeyDecoder decoder(codec, gap_rules(3ms));
          auto now = KeyDecoder::time_point{} + 1h;
          Keys keys;
          for (const char byte : {'\x1b', prefix, letter}) {
            if (const auto deadline = decoder.deadline(); deadline && *deadline <= now) {
              const auto expired = decoder.expire(*deadline);
              keys.insert(keys.end(), expired.begin(), expired.end());
            }
            const auto got = decoder.feed(std::string(1, byte), now);
            keys.insert(keys.end(), got.begin(), got.end());
            now += pause;
          }
          const auto rest = decoder.expire(now);
          keys.insert(keys.end(), rest.begin(), rest.end());
          EXPECT_EQ(keys, (Keys{k(KeyKind::escape), ch(prefix), ch(letter)}))
              << pause.count() << " ms: Esc " << prefix << letter;
        }
}

TEST(KeyDecoder, NoTimerWithoutASequenceBegun) {
  KeyDecoder decoder(codec, {});
  decoder.feed("abc\x1b[D\x1b[2", KeyDecoder::time_point{});
  EXPECT_NE(decoder.deadline(), std::nullopt);
  decoder.feed("~d", KeyDecoder::time_point{});
  EXPECT_EQ(decoder.deadline(), std::nullopt);
}

}  // namespace
}  // namespace qrv
