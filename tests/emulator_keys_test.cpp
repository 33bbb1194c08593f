// Keys of real terminal emulators on an X server of the test's own, typed
// with xdotool: the keypad in application mode (xterm as a VT52, with Num
// Lock taken as its keypad's own; urxvt and st with Num Lock off and on),
// xterm's F4 in its VT52 mode, urxvt's Ctrl with the arrows, Alt with a
// letter where the emulator sends it as Esc and the letter, and the shifted
// editing keys. Each value is read back from the printed page, and the
// program's beeps are counted in what it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/named_case.h"
#include "tests/support/terminal_fixture.h"
#include "tests/support/x_display.h"
#include "workflow/field_table.h"

namespace qrv::testing {
namespace {

// A key typed: text (type) or an X key name (press).
struct Typed {
  bool text;
  std::string keys;
};
Typed text(std::string keys) { return Typed{true, std::move(keys)}; }
Typed key(std::string name) { return Typed{false, std::move(name)}; }

struct EmulatorCase {
  const char* name;
  std::vector<std::string> command;  // up to the command it runs
  const char* term;
  const char* modes;         // what the terminal is put in first, as printf writes it
  std::vector<Typed> typed;  // into the first field
  const char* value;         // that field on the page
  int beeps;
  const char* last_key;  // ends the field
};

void PrintTo(const EmulatorCase& emulator_case, std::ostream* out) { *out << emulator_case.name; }

// The beeps among the bytes the program wrote: BELs, but for those that end
// an OSC string (urxvt's cursor colour).
long beeps_in(const std::string& written) {
  long beeps = 0;
  for (std::size_t at = 0; at < written.size(); ++at) {
    if (written.compare(at, 2, "\x1b]") == 0) at = std::min(written.find('\a', at), written.size());
    else if (written[at] == '\a') ++beeps;
  }
  return beeps;
}

const std::vector<std::string> xterm{
    "xterm", "-geometry", "80x25", "-title", "qrv-keys", "-xrm", "XTerm*allowSendEvents: true"};
// xterm whose keypad sends its application forms with Num Lock on, as a
// VT52's and a VT100's keypad do.
const std::vector<std::string> xterm_keypad{
    "xterm", "-geometry",           "80x25", "-title", "qrv-keys", "-xrm", "XTerm*allowSendEvents: true",
    "-xrm",  "XTerm*numLock: false"};
const std::vector<std::string> urxvt{"urxvt", "-geometry", "80x25", "-title", "qrv-keys"};
const std::vector<std::string> st{"st", "-t", "qrv-keys", "-g", "80x25"};

class EmulatorKeys : public TerminalTest, public ::testing::WithParamInterface<EmulatorCase> {};

TEST_P(EmulatorKeys, EditTheFieldAsTheirFacesSay) {
  const EmulatorCase& emulator_case = GetParam();
  if (!x_display_available(emulator_case.command.front()))
    GTEST_SKIP() << "needs Xvfb, xdotool and " << emulator_case.command.front()
                 << " (xvfb, xdotool, xterm, stterm, rxvt-unicode)";
  // script(1) keeps every byte the program writes; the program's id is
  // noted for the waits.
  const std::string run =
      "echo $$ > pid; exec env TERM=" + std::string(emulator_case.term) + " " + shell_quote(program);
  std::ofstream(work / "session.sh") << "printf '" << emulator_case.modes << "'\ncd " << shell_quote(work.string())
                                     << " && script -qfec " << shell_quote(run)
                                     << " typescript; echo $? > status; sleep 60\n";
  XDisplay display;
  std::vector<std::string> command = emulator_case.command;
  command.insert(command.end(), {"-e", "sh", (work / "session.sh").string()});
  const std::string window = display.open_window(command, "qrv-keys");
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(await_line_in(work / "pid"));
  const int program_pid = std::stoi(file("pid"));
  ASSERT_TRUE(await_polling(program_pid)) << "at the menu";
  display.type(window, "1");
  display.press(window, "Return");
  ASSERT_TRUE(
      await_file(work / "typescript", [this] { return file("typescript").find("Vendor Name") != std::string::npos; }));
  ASSERT_TRUE(await_polling(program_pid)) << "at the form";
  for (const Typed& typed : emulator_case.typed) {
    if (typed.text) display.type(window, typed.keys);
    else display.press(window, typed.keys);
  }
  display.press(window, emulator_case.last_key);
  for (std::size_t field = 2; field <= report_field_count; ++field) display.press(window, "Return");
  ASSERT_TRUE(await_file(work / "typescript",
                         [this] { return file("typescript").find("another report?") != std::string::npos; }));
  display.type(window, "n");
  display.press(window, "Return");
  ASSERT_TRUE(await_line_in(work / "status"));
  EXPECT_EQ(file("status"), "0\n");
  EXPECT_NE(read_file(printer).find(std::string("     Vendor Name         : ") + emulator_case.value + "\r\n"),
            std::string::npos)
      << read_file(printer).substr(0, 600);
  EXPECT_EQ(beeps_in(file("typescript")), emulator_case.beeps);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Emulators, EmulatorKeys,
    ::testing::Values(
        // The VT52 keypad in application mode: digits, ".", "-", ",", the
        // operators, and Enter ending the field; F4 (ESC S) beeps.
        EmulatorCase{"xterm_vt52_keypad", xterm_keypad, "vt52", "\\033[?2l\\033=",
                     {text("ab"), key("KP_1"), key("KP_9"), key("KP_Decimal"), key("KP_Subtract"), key("KP_Add"),
                      key("KP_Multiply"), key("KP_Divide"), key("F4"), text("c")},
                     "ab19.-+*/c", 1, "KP_Enter"},
        // The VT100's keypad, which its entry names function keys.
        EmulatorCase{"xterm_vt100_keypad", xterm_keypad, "vt100", "", {text("ab"), key("KP_4"), key("KP_7"),
                     key("KP_0")}, "ab470", 0, "KP_Enter"},
        // urxvt's Ctrl with the arrows moves the cursor.
        EmulatorCase{"urxvt_ctrl_arrows", urxvt, "rxvt-unicode-256color", "",
                     {text("abc"), key("ctrl+Left"), key("ctrl+Left"), text("X"), key("ctrl+Right"), text("Y")},
                     "aXcY", 0, "Return"},
        // urxvt's keypad with Num Lock off is the cursor keys, with it on
        // the digits.
        EmulatorCase{"urxvt_keypad", urxvt, "rxvt-unicode-256color", "",
                     {text("abcd"), key("KP_Home"), text("X"), key("KP_End"), key("KP_Left"), key("KP_Delete"),
                      key("KP_Insert"), text("Q"), key("KP_7"), key("KP_Up")},
                     "XbcQ7", 1, "Return"},
        EmulatorCase{"st_keypad", st, "st-256color", "",
                     {text("abc"), key("KP_Left"), text("X"), key("KP_4"), key("KP_Right")}, "abX4", 0, "Return"},
        // Alt with a letter (Esc and the letter at once) beeps and erases
        // nothing.
        EmulatorCase{"urxvt_alt_letter", urxvt, "rxvt-unicode-256color", "", {text("hello"), key("alt+x"),
                     text("!")}, "hello!", 1, "Return"},
        EmulatorCase{"st_alt_letter", st, "st-256color", "", {text("hello"), key("alt+x"), text("!")}, "hello!", 1,
                     "Return"},
        // Shift with an editing key is the key.
        EmulatorCase{"xterm_shifted_keys", xterm, "xterm-256color", "",
                     {text("abcd"), key("shift+Home"), text("X"), key("shift+Right"), key("shift+Delete"),
                      key("shift+End"), key("shift+Left"), text("Y")},
                     "XbY", 0, "Return"},
        EmulatorCase{"urxvt_shifted_keys", urxvt, "rxvt-unicode-256color", "",
                     {text("abcd"), key("shift+Home"), text("X"), key("shift+Right"), key("shift+Delete"),
                      key("shift+End"), key("shift+Left"), text("Y")},
                     "XbY", 0, "Return"}),
    case_name);
// clang-format on

}  // namespace
}  // namespace qrv::testing
