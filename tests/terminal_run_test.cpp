// Whole runs in-process on a real pseudo-terminal: scripted keys in, the
// screen model inspected cell by cell, and the bytes the terminal got
// giving that same screen.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "keyboard/line_editor.h"
#include "keyboard/terminal_keyboard.h"
#include "machine/steady_clock.h"
#include "printer/printer_channel.h"
#include "run/play_run.h"
#include "run/run_console.h"
#include "screen/cursor_color.h"
#include "screen/terminal_screen.h"
#include "services/screen_size.h"
#include "terminal/terminal_entry.h"
#include "tests/support/ansi_interpreter.h"
#include "tests/support/noting_printer.h"
#include "tests/support/poll_wait.h"
#include "tests/support/run_harness.h"
#include "tests/support/terminfo_terminal.h"
#include "tty/terminal.h"
#include "workflow/field_table.h"
#include "workflow/workflow.h"

namespace qrv::testing {
namespace {

struct TerminalRun {
  int status = -1;
  ScreenModel final_screen;
  ScreenModel printing_screen;
  std::string printed;
  std::string terminal_bytes;
};

struct PtySetup {
  std::string keys;  // typed ahead
  // Typed once `pace_after` shows on the terminal, each after its pause.
  std::string pace_after;
  std::vector<std::pair<std::chrono::milliseconds, std::string>> paced;
  std::string key_at_prompt;  // typed once the closing prompt shows
  std::string hang_up_at;     // the terminal goes away once this text shows
  bool printer_unavailable = false;
  bool colors = true;
  DrawingRules drawing;
  KeyRules key_rules;
  // Where set, the drawing and the keys are this entry's, read for the
  // pseudo-terminal's line as the program reads them.
  const char* term = nullptr;
  int rows = 25;  // the pseudo-terminal's
};

// A pseudo-terminal of 80 columns in raw mode, as a terminal emulator has it.
void open_raw_pty(int& master, int& slave, int rows = 25) {
  winsize size{static_cast<unsigned short>(rows), 80, 0, 0};
  EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
}

TerminalRun play_on_pty(const PtySetup& setup) {
  const std::string& keys = setup.keys;
  const std::string& key_at_prompt = setup.key_at_prompt;
  const std::string& hang_up_at = setup.hang_up_at;
  int master = -1;
  int slave = -1;
  open_raw_pty(master, slave, setup.rows);
  EXPECT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));

  std::string output;
  const int run_thread = gettid();
  std::thread drain([&master, &output, &key_at_prompt, &hang_up_at, &setup, run_thread] {
    char buffer[4096];
    bool answered = false;
    bool paced = setup.pace_after.empty();
    for (ssize_t count; (count = read(master, buffer, sizeof buffer)) > 0;) {
      output.append(buffer, static_cast<std::size_t>(count));
      if (!paced && output.find(setup.pace_after) != std::string::npos) {
        paced = true;
        for (const auto& [pause, bytes] : setup.paced) {
          std::this_thread::sleep_for(pause);
          EXPECT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        }
      }
      if (!hang_up_at.empty() && output.find(hang_up_at) != std::string::npos) {
        close(master);
        master = -1;
        return;
      }
      if (!answered && !key_at_prompt.empty() && output.find("Hit any key to return to system") != std::string::npos) {
        EXPECT_TRUE(await_polling(run_thread)) << "the run waits for the key after its pause";
        answered = write(master, key_at_prompt.data(), key_at_prompt.size()) > 0;
      }
    }
  });

  TerminalRun run;
  {
    const Cp437Codec codec("UTF-8");
    const std::optional<TerminalDescription> entry =
        setup.term != nullptr ? std::optional(read_terminal_description(setup.term, slave)) : std::nullopt;
    Terminal terminal(slave, slave, entry && entry->flow_control);
    TerminalScreen screen(terminal, codec, entry ? drawing_rules(*entry) : setup.drawing,
                          entry ? entry->strings.shows_intensity() : setup.colors);
    ScriptedBreaks breaks;
    SteadyClock steady_clock;
    TerminalKeyboard keyboard(terminal, codec, entry ? entry->keys : setup.key_rules, breaks, steady_clock);
    RecordingTones tones;
    RunConsole console(screen, keyboard, tones, &keyboard);
    ScriptedClock clock({{2026, 12, 24, 9, 30, 15, 0}});
    NotingPrinter printer_device(screen, setup.printer_unavailable);
    RecordingSaver saver;
    ScriptedEndRequests end_requests;
    PrinterChannel printer(printer_device, saver, end_requests);
    RecordingLog log;
    Services services{console, printer, clock, log};
    run.status = play_run(services, run_workflow);
    run.final_screen = screen.model();
    run.printing_screen = printer_device.while_printing;
    run.printed = printer_device.printed;
  }
  close(slave);
  drain.join();
  if (master >= 0) close(master);
  run.terminal_bytes = output;
  return run;
}

TerminalRun play_on_pty(const std::string& keys) {
  PtySetup setup;
  setup.keys = keys;
  return play_on_pty(setup);
}

std::string row_text(const ScreenModel& model, int row) {
  std::string text;
  for (int column = 0; column < screen_columns; ++column) text += model.at(row, column).glyph;
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string report_keys(const std::string& kind, const std::string& answer) {
  std::string keys = kind + "\r";
  for (const auto& value : sample_values()) keys += value + "\r";
  return keys + answer + "\r";
}

TEST(TerminalRun, TheFormAndNoticeAreOnScreenWhilePrinting) {
  const TerminalRun run = play_on_pty(report_keys("1", "n"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(std::count(run.printed.begin(), run.printed.end(), '\n'), 132);
  const ScreenModel& form = run.printing_screen;
  EXPECT_EQ(row_text(form, 0), std::string(25, ' ') + "Quorvane");
  EXPECT_EQ(form.at(0, 25).color, 7);
  for (int row = 1; row < 4; ++row) EXPECT_EQ(row_text(form, row), "");
  const auto values = sample_values();
  for (std::size_t field = 0; field < report_field_count; ++field) {
    const int row = 4 + static_cast<int>(field);
    EXPECT_EQ(row_text(form, row).substr(27), values[field]) << "row " << row + 1;
    EXPECT_EQ(form.at(row, 27).color, 10);
  }
  EXPECT_EQ(row_text(form, 19), "");
  EXPECT_EQ(row_text(form, 21), "      I am working........................");
  EXPECT_EQ(form.at(21, 6).color, 12);
  EXPECT_FALSE(form.cursor_visible());
}

TEST(TerminalRun, TheTerminalShowsExactlyTheModelsScreen) {
  const TerminalRun run = play_on_pty(report_keys("2", "y") + "\r" + "q\r");
  EXPECT_EQ(run.status, 0);
  const Cp437Codec codec("UTF-8");
  AnsiInterpreter terminal(codec);
  terminal.apply(run.terminal_bytes);
  ASSERT_TRUE(terminal.unexpected().empty()) << terminal.unexpected().front();
  EXPECT_TRUE(looks_alike(terminal.cells(), run.final_screen.cells()))
      << describe_difference(terminal.cells(), run.final_screen.cells());
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.cursor(), run.final_screen.position());
}

TEST(TerminalRun, EachRefusedKeyBeepsThoughTheyArriveTogether) {
  std::string keys = "1\r" + std::string(260, 'a') + "\r";  // five past the limit, in one paste
  for (std::size_t field = 2; field <= report_field_count; ++field) keys += "\r";
  const TerminalRun run = play_on_pty(keys + "n\r");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(std::count(run.terminal_bytes.begin(), run.terminal_bytes.end(), '\a'), 5);
}

struct HeadingCase {
  const char* name;
  std::string answer;
  int color;
};

class MenuHeadingColour : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(MenuHeadingColour, FollowsTheAnswerAtTheQuestion) {
  const TerminalRun run = play_on_pty(report_keys("1", GetParam().answer) + "q\r");
  const ScreenModel& screen = run.final_screen;
  const std::string question = "  Would you like to create another report? " + GetParam().answer;
  EXPECT_EQ(row_text(screen, 2), question.substr(0, question.find_last_not_of(' ') + 1));
  EXPECT_EQ(screen.at(2, 2).color, 13);
  EXPECT_EQ(row_text(screen, 4), " Please select type of damage");
  EXPECT_EQ(screen.at(4, 1).color, GetParam().color);
  EXPECT_EQ(screen.at(6, 1).color, 11);
  EXPECT_EQ(row_text(screen, 10), " q");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Answers, MenuHeadingColour,
                         ::testing::Values(HeadingCase{"y", "y", 13}, HeadingCase{"Y", "Y", 13},
                                           HeadingCase{"no", "no", 15}, HeadingCase{"empty", "", 15}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });
// clang-format on

// A value that wraps onto a second row, ended with the cursor moved back
// to its first row (Home): output goes on where the cursor was, so the next
// prompt takes the row below the cursor's, over the value's second row; the
// value itself is whole.
TEST(TerminalRun, TheNextPromptGoesBelowTheRowTheCursorWasOn) {
  std::string keys = "1\r" + std::string(60, 'a') + "\x1b[H\r";
  for (std::size_t field = 2; field <= report_field_count; ++field) keys += "\r";
  const TerminalRun run = play_on_pty(keys + "n\r");
  const ScreenModel& form = run.printing_screen;
  EXPECT_EQ(row_text(form, 4), "  Vendor Name           :  " + std::string(53, 'a'));
  EXPECT_EQ(row_text(form, 5), "  Vendor #              :");
  EXPECT_EQ(row_text(form, 6), "  Purchase Order #      :");
  // On paper a value of 54 or more starts below its label.
  EXPECT_NE(run.printed.find("     Vendor Name         : \r\n" + std::string(60, 'a') + "\r\n"), std::string::npos);
}

// A value that wraps, ended with the cursor on its first row: the next
// prompt starts on the row that holds the value's tail, and the rest of
// that row is cleared, so the tail (longer than the prompt) does not read
// as the next field's value; the rows above and below are as they were.
// On a terminal of 25 rows and of 24.
class WrappedValue : public ::testing::TestWithParam<int> {};

TEST_P(WrappedValue, LeavesNoTailBesideTheNextPrompt) {
  PtySetup setup;
  setup.term = "xterm-256color";
  setup.rows = GetParam();
  setup.keys = "1\r" + std::string(40, 'A') + std::string(50, 'B') + "\x1b[H\rV1\r";
  for (std::size_t field = 3; field <= report_field_count; ++field) setup.keys += "\r";
  setup.keys += "n\r";
  const TerminalRun run = play_on_pty(setup);
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> rows{"  Vendor Name           :  " + std::string(40, 'A') + std::string(13, 'B'),
                                      "  Vendor #              :  V1", "  Purchase Order #      :"};
  for (std::size_t row = 0; row < rows.size(); ++row)
    EXPECT_EQ(row_text(run.printing_screen, static_cast<int>(row) + 4), rows[row]);
  // The terminal shows the same rows while the report prints.
  const Cp437Codec codec("UTF-8");
  TerminfoTerminal terminal(setup.term, codec, setup.rows);
  terminal.apply(run.terminal_bytes.substr(0, run.terminal_bytes.find("I am working")));
  for (std::size_t row = 0; row < rows.size(); ++row) {
    std::string shown;
    for (const Cell& cell : terminal.cells()[row + 4]) shown += cell.glyph;
    EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), rows[row]) << "on the terminal";
  }
  EXPECT_NE(run.printed.find("     Vendor #            : V1\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(TerminalRows, WrappedValue, ::testing::Values(25, 24),
                         [](const auto& test_case) { return std::to_string(test_case.param) + "_rows"; });

// Enter alone at the menu prints it again below, its heading in light cyan.
TEST(TerminalRun, TheMenuAfterAnEmptyAnswerHasALightCyanHeading) {
  const TerminalRun run = play_on_pty("\rq\r");
  const ScreenModel& screen = run.final_screen;
  int last_heading = -1;
  for (int row = 0; row < screen_rows; ++row)
    if (row_text(screen, row) == " Please select type of damage") last_heading = row;
  ASSERT_GT(last_heading, 0);
  EXPECT_EQ(screen.at(last_heading, 1).color, 11);
  EXPECT_EQ(row_text(screen, last_heading + 2), " (1) Visible Damage");
}

TEST(TerminalRun, EditingKeysShapeTheValue) {
  // Overwrite at the start, Home, Ins, Del, Left, End, Backspace, Esc, Tab.
  std::string keys = "1\r";
  keys += "Acme\x1b[H\x1b[2~X\x1b[F\x7f\r";  // XAcm
  keys += "abc\x1b[D\x1b[D\x1b[3~\r";        // ac
  keys +=
      "wrong\x1b"
      "fine\r";             // Alt-f (Esc and f at once) beeps, then "ine"
  keys += "a\tb\r";         // a, spaces to 8, b
  keys += "caf\xc3\xa9\r";  // café in the PC set
  for (std::size_t field = 6; field <= report_field_count; ++field) keys += "\r";
  keys += "n\r";
  const TerminalRun run = play_on_pty(keys);
  EXPECT_NE(run.printed.find("     Vendor Name         : XAcm\r\n"), std::string::npos);
  EXPECT_NE(run.printed.find("     Vendor #            : ac\r\n"), std::string::npos);
  EXPECT_NE(run.printed.find("     Purchase Order #    : wrongine\r\n"), std::string::npos)
      << "Esc and a letter at once are Alt with the letter, a key that erases nothing";
  EXPECT_NE(run.printed.find("     Invoice #           : caf\x82\r\n"), std::string::npos);
  EXPECT_NE(run.printed.find("     Receipt #           : a       b\r\n"), std::string::npos);
}

TEST(TerminalRun, TheBreakKeyEndsTheRunAfterTheTypedText) {
  PtySetup setup;
  setup.keys =
      "1\rAcme\x03"
      "typed ahead";
  setup.key_at_prompt = "x";
  const TerminalRun run = play_on_pty(setup);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.printed.empty());
  EXPECT_EQ(row_text(run.final_screen, 4), "  Vendor Name           :  Acme*Break*");
  EXPECT_EQ(row_text(run.final_screen, 5), "Hit any key to return to system");
  EXPECT_EQ(run.final_screen.position(), (Position{6, 0}));
}

TEST(TerminalRun, AHungUpTerminalEndsTheRunAsAFailure) {
  PtySetup setup;
  setup.keys = "1\r";
  setup.hang_up_at = "Vendor Name";
  const TerminalRun run = play_on_pty(setup);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.printed.empty());
}

TEST(TerminalRun, TheFailureReportFollowsTheNoticeInItsColour) {
  PtySetup setup;
  setup.keys = report_keys("1", "n");
  setup.key_at_prompt = "x";
  setup.printer_unavailable = true;
  const TerminalRun run = play_on_pty(setup);
  EXPECT_EQ(run.status, 1);
  const ScreenModel& screen = run.final_screen;
  int message = 0;
  while (message < scrolling_rows && !row_text(screen, message).starts_with("Device unavailable")) ++message;
  ASSERT_LT(message, scrolling_rows) << "no failure report on the screen";
  EXPECT_TRUE(row_text(screen, message).starts_with("Device unavailable in module QRV100   at address "));
  EXPECT_EQ(screen.at(message, 0).color, 12) << "in the notice's colour";
  EXPECT_EQ(row_text(screen, message - 2), "      I am working........................");
  EXPECT_EQ(row_text(screen, message - 1), "");
  EXPECT_EQ(row_text(screen, message + 1), "Report saved to test.prn");
  EXPECT_EQ(row_text(screen, message + 3), "Hit any key to return to system");
}

// Another program left the terminal non-blocking: a write it cannot take
// at once waits for it (in poll) instead of ending the run, and the
// terminal's flags stay as they were found.
TEST(TerminalRun, ANonBlockingTerminalIsWaitedFor) {
  int master = -1;
  int slave = -1;
  open_raw_pty(master, slave);
  ASSERT_EQ(fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK), 0);
  const std::string bytes(256 * 1024, 'x');
  std::size_t received = 0;
  const int writer = gettid();
  std::thread drain([&] {
    EXPECT_TRUE(await_polling(writer)) << "the write waits for the terminal";
    char buffer[4096];
    while (received < bytes.size()) {
      const ssize_t count = read(master, buffer, sizeof buffer);
      if (count <= 0) break;
      received += static_cast<std::size_t>(count);
    }
  });
  {
    Terminal terminal(-1, slave);
    EXPECT_NO_THROW(terminal.write(bytes));
    EXPECT_NE(fcntl(slave, F_GETFL) & O_NONBLOCK, 0);
  }
  drain.join();
  EXPECT_EQ(received, bytes.size());
  close(slave);
  close(master);
}

// NO_COLOR: the same screens, and not one colour sequence; only the reset
// that gives the terminal back.
TEST(TerminalRun, WithoutColoursNoColourSequenceIsSent) {
  PtySetup setup;
  setup.keys = report_keys("2", "n");
  setup.colors = false;
  const TerminalRun run = play_on_pty(setup);
  EXPECT_EQ(run.status, 0);
  const std::regex color_sequence("\x1b\\[[0-9;]*m");
  std::vector<std::string> sent;
  for (auto it = std::sregex_iterator(run.terminal_bytes.begin(), run.terminal_bytes.end(), color_sequence);
       it != std::sregex_iterator(); ++it)
    sent.push_back(it->str());
  EXPECT_EQ(sent, std::vector<std::string>{"\x1b[m"});
  const Cp437Codec codec("UTF-8");
  AnsiInterpreter terminal(codec);
  terminal.apply(run.terminal_bytes);
  for (int row = 0; row < screen_rows; ++row)
    for (int column = 0; column < screen_columns; ++column)
      EXPECT_EQ(terminal.cells()[row][column].glyph, run.final_screen.at(row, column).glyph) << row << "," << column;
}

// A whole session on each terminal, drawn with its own entry's strings: a
// terminal that knows only those strings shows the model's last screen.
class EachEntryRun : public ::testing::TestWithParam<const char*> {};

TEST_P(EachEntryRun, ShowsTheScreensInTheEntrysOwnStrings) {
  const TerminalDescription description = read_terminal_description(GetParam());
  PtySetup setup;
  setup.keys = report_keys("1", "y") + report_keys("2", "n");
  setup.key_at_prompt = "x";
  setup.drawing = drawing_rules(description);
  setup.colors = description.strings.shows_intensity();
  const TerminalRun run = play_on_pty(setup);
  EXPECT_EQ(run.status, 0);
  const Cp437Codec codec("UTF-8");
  TerminfoTerminal terminal(GetParam(), codec);
  terminal.apply(run.terminal_bytes);
  ASSERT_TRUE(terminal.unexpected().empty()) << terminal.unexpected().front();
  const std::string difference = terminal.difference(run.final_screen.cells(), screen_rows);
  EXPECT_TRUE(difference.empty()) << difference;
  EXPECT_TRUE(terminal.cursor_visible());
  // The keypad sends what the entry lists while the run reads it, and is
  // the shell's again after.
  EXPECT_EQ(terminal.keypad_was_on(), !description.strings.keypad_on.empty());
  EXPECT_FALSE(terminal.keypad_on());
  // A terminal with XON/XOFF flow control is sent no padding.
  if (terminal.flow_control()) {
    EXPECT_EQ(std::count(run.terminal_bytes.begin(), run.terminal_bytes.end(), '\0'), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, EachEntryRun, ::testing::ValuesIn(terminals_of_docks),
                         [](const auto& test_case) { return entry_test_name(test_case.param); });

// The first field's value on the printed page.
std::string printed_vendor_name(const TerminalRun& run) {
  const std::string label = "     Vendor Name         : ";
  const std::size_t start = run.printed.find(label);
  if (start == std::string::npos) return "(not printed)";
  const std::size_t value = start + label.size();
  return run.printed.substr(value, run.printed.find('\r', value) - value);
}

// Each terminal's editing keys typed as its entry lists them, in a real
// session on a pseudo-terminal, the value read back from the page. Keys
// that edit nothing (Up, Down, F1) beep and leave the line as it was; where
// Backspace and Left are the same byte (^H), it is Left.
class EntryKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(EntryKeys, EditTheLineAsTheirLabelsSay) {
  const Cp437Codec codec("UTF-8");
  const TerminfoTerminal entry(GetParam(), codec);
  const auto listed = [&entry](const char* name, const char* or_name = "") {
    return entry.key(name).empty() ? entry.key(or_name) : entry.key(name);
  };
  const bool backspace_is_left = entry.key("kbs") == entry.key("kcub1");
  struct Step {
    std::string sent;
    Key key;  // a character: `sent` is typed text
  };
  const Key backspace{backspace_is_left ? KeyKind::left : KeyKind::backspace};
  const std::vector<Step> script{{"ABCDEF", {KeyKind::character}},    {listed("khome", "kfnd"), {KeyKind::home}},
                                 {"x", {KeyKind::character}},         {listed("kend", "kslt"), {KeyKind::end}},
                                 {listed("kbs"), backspace},          {listed("kcub1"), {KeyKind::left}},
                                 {listed("kcub1"), {KeyKind::left}},  {listed("kich1"), {KeyKind::insert}},
                                 {"yy", {KeyKind::character}},        {listed("kdch1"), {KeyKind::del}},
                                 {listed("kcuu1"), {KeyKind::inert}}, {listed("kcud1"), {KeyKind::inert}},
                                 {listed("kf1"), {KeyKind::inert}},   {listed("kcuf1"), {KeyKind::right}},
                                 {"z", {KeyKind::character}}};
  PtySetup setup;
  setup.term = GetParam();
  setup.keys = "1\r";
  LineEditor expected;
  int beeps = 0;
  for (const Step& step : script) {
    if (step.sent.empty()) continue;  // a key the entry does not list
    setup.keys += step.sent;
    if (step.key.kind == KeyKind::character)
      for (const char c : step.sent) expected.apply(Key{KeyKind::character, c});
    else if (expected.apply(step.key) == EditOutcome::refused) ++beeps;
  }
  for (std::size_t field = 1; field <= report_field_count; ++field) setup.keys += "\r";
  setup.keys += "n\r";
  const TerminalRun run = play_on_pty(setup);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(printed_vendor_name(run), expected.text());
  EXPECT_EQ(std::count(run.terminal_bytes.begin(), run.terminal_bytes.end(), '\a'), beeps);
}

INSTANTIATE_TEST_SUITE_P(Entries, EntryKeys,
                         ::testing::Values("vt52", "vt100", "vt220", "xterm", "xterm-256color", "linux", "screen",
                                           "tmux-256color", "wy50", "wy60", "tvi925", "adm3a", "hp2621", "ibm3151",
                                           "sun", "cons25", "st-256color"),
                         [](const auto& test_case) { return entry_test_name(test_case.param); });

// Esc, then O or [ and a letter, typed with pauses between them as a fast
// typist's: each key is typed after the erase, none lost, however short the
// pause, since a terminal sends a key's sequence at once.
class EscapeThenKeys : public ::testing::TestWithParam<int> {};

TEST_P(EscapeThenKeys, AreEachTyped) {
  const std::chrono::milliseconds pause(GetParam());
  PtySetup setup;
  setup.term = "xterm-256color";
  setup.keys = "1\r";
  setup.pace_after = "Vendor Name";
  const std::vector<std::string> typed{"OA", "Ok", "[D", "[a", "OP", "[2"};
  for (const std::string& keys : typed) {
    setup.paced.emplace_back(pause, "zz\x1b");
    setup.paced.emplace_back(pause, keys.substr(0, 1));
    setup.paced.emplace_back(pause, keys.substr(1) + "\r");
  }
  for (std::size_t field = typed.size() + 1; field <= report_field_count; ++field)
    setup.paced.emplace_back(std::chrono::milliseconds(0), "\r");
  setup.paced.emplace_back(std::chrono::milliseconds(0), "n\r");
  const TerminalRun run = play_on_pty(setup);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(printed_vendor_name(run), typed.front());
  for (std::size_t field = 1; field < typed.size(); ++field)
    EXPECT_NE(run.printed.find(": " + typed[field] + "\r\n"), std::string::npos) << typed[field];
  EXPECT_EQ(std::count(run.terminal_bytes.begin(), run.terminal_bytes.end(), '\a'), 0);
}

INSTANTIATE_TEST_SUITE_P(Pauses, EscapeThenKeys, ::testing::Values(5, 20, 50),
                         [](const auto& test_case) { return std::to_string(test_case.param) + "_ms"; });

// Where the terminal would hide its cursor on the black screen, the cursor
// is made light before anything is drawn and black again at the end; in the
// terminal's own colours, or on any other terminal, its colour is left alone.
TEST(TerminalRun, TheCursorIsMadeLightOnlyWhereItWouldBeLost) {
  struct Case {
    bool light_cursor;
    bool colors;
    bool recolored;
  };
  for (const Case case_ : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
    PtySetup setup;
    setup.keys = report_keys("1", "n");
    setup.drawing.light_cursor = case_.light_cursor;
    setup.colors = case_.colors;
    const TerminalRun run = play_on_pty(setup);
    EXPECT_EQ(run.status, 0);
    const std::string& bytes = run.terminal_bytes;
    if (!case_.recolored) {
      EXPECT_EQ(bytes.find("\x1b]12;"), std::string::npos);
      continue;
    }
    EXPECT_TRUE(bytes.starts_with(light_cursor)) << "before the cursor first shows";
    EXPECT_TRUE(bytes.ends_with(black_cursor)) << "the terminal given back";
    EXPECT_EQ(bytes.find(light_cursor, 1), std::string::npos) << "once";
  }
}

}  // namespace
}  // namespace qrv::testing
