// Whole runs in-process on a real pseudo-terminal: scripted keys in, the
// screen model inspected cell by cell, and the bytes the terminal got
// giving that same screen.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

#include "contract/screen_size.h"
#include "keyboard/line_editor.h"
#include "keyboard/terminal_keyboard.h"
#include "machine/run_wiring.h"
#include "machine/steady_clock.h"
#include "screen/cursor_color.h"
#include "screen/terminal_screen.h"
#include "terminfo/terminal_description.h"
#include "tests/support/ansi_interpreter.h"
#include "tests/support/busy_cpu.h"
#include "tests/support/named_case.h"
#include "tests/support/noting_printer.h"
#include "tests/support/poll_wait.h"
#include "tests/support/run_harness.h"
#include "tests/support/terminfo_terminal.h"
#include "tty/short_time_slices.h"
#include "tty/terminal.h"
#include "workflow/field_table.h"
#include "workflow/workflow.h"

namespace qrv::testing {
namespace {

struct TerminalRun {
  int status = -1;
  // The pause measured before each paced write, from the write before (or
  // from when the program was seen waiting for keys), and how long the
  // program's thread waited for a CPU in it.
  std::vector<std::chrono::duration<double, std::milli>> paced_gaps;
  std::vector<std::chrono::duration<double, std::milli>> paced_cpu_waits;
  ScreenModel final_screen;
  ScreenModel printing_screen;
  std::string printed;
  std::string terminal_bytes;
};

struct PtySetup {
  std::string keys;  // typed ahead
  // Typed once `pace_after` shows on the terminal, each after its pause,
  // which starts at the write before, or once the program waits for keys,
  // or once it has taken the bytes written before and waits again.
  std::string pace_after;
  enum class PauseFrom { write_before, program_waiting, bytes_taken };
  struct Paced {
    std::chrono::milliseconds pause;
    std::string bytes;
    PauseFrom from = PauseFrom::write_before;
  };
  std::vector<Paced> paced;
  std::string key_at_prompt;  // typed once the closing prompt shows
  std::string hang_up_at;     // the terminal goes away once this text shows
  bool printer_unavailable = false;
  bool colors = true;
  DrawingRules drawing;
  KeyRules key_rules = TerminalDescription{}.keys;  // a terminal's without an entry
  // Where set, the drawing and the keys are this entry's, read for the
  // pseudo-terminal's line as the program reads them.
  const char* term = nullptr;
  int rows = 25;  // the pseudo-terminal's
  // Where set, the program runs on this busy CPU and the keys are typed
  // from the others.
  const BusyCpu* busy = nullptr;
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

// How long thread `thread_id` of this process has waited for a CPU while
// it could run, as the scheduler counts it.
std::chrono::nanoseconds cpu_wait(int thread_id) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread_id) + "/schedstat");
  long long running = 0;
  long long waiting = 0;
  stat >> running >> waiting;
  return std::chrono::nanoseconds(waiting);
}

// How often thread `thread_id` of this process has blocked.
long blocks(int thread_id) {
  std::ifstream status("/proc/self/task/" + std::to_string(thread_id) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("voluntary_ctxt_switches:")) return std::stol(line.substr(line.find(':') + 1));
  return -1;
}

// `setup`'s paced bytes written to `master`, each after its pause, with the
// pause measured and how long the program's thread waited for a CPU in it.
void type_paced(int master, const PtySetup& setup, int run_thread, TerminalRun& run) {
  using PauseFrom = PtySetup::PauseFrom;
  ask_for_short_time_slices();  // the typist's pauses end when they should, as the program's do
  auto last = std::chrono::steady_clock::now();
  auto last_wait = cpu_wait(run_thread);
  long blocks_at_write = blocks(run_thread);
  for (const auto& [pause, bytes, from] : setup.paced) {
    if (from != PauseFrom::write_before) {
      const long before = blocks_at_write;
      EXPECT_TRUE(await_condition(
          [&, pause_from = from] {
            return (pause_from == PauseFrom::program_waiting || blocks(run_thread) > before) && is_polling(run_thread);
          },
          std::chrono::milliseconds(10000), std::chrono::microseconds(200)));
      last = std::chrono::steady_clock::now();
      last_wait = cpu_wait(run_thread);
    }
    std::this_thread::sleep_for(pause);
    const auto now = std::chrono::steady_clock::now();
    const auto wait = cpu_wait(run_thread);
    run.paced_gaps.push_back(now - last);
    run.paced_cpu_waits.push_back(wait - last_wait);
    last = now;
    last_wait = wait;
    blocks_at_write = blocks(run_thread);
    EXPECT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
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
  TerminalRun paced_run;
  std::thread drain([&master, &output, &key_at_prompt, &hang_up_at, &setup, &paced_run, run_thread] {
    if (setup.busy != nullptr) setup.busy->keep_off();
    char buffer[4096];
    bool answered = false;
    bool paced = setup.pace_after.empty();
    for (ssize_t count; (count = read(master, buffer, sizeof buffer)) > 0;) {
      output.append(buffer, static_cast<std::size_t>(count));
      if (!paced && output.find(setup.pace_after) != std::string::npos) {
        paced = true;
        type_paced(master, setup, run_thread, paced_run);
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
  cpu_set_t allowed;
  sched_getaffinity(0, sizeof allowed, &allowed);
  if (setup.busy != nullptr) setup.busy->join();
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
    ScriptedClock clock({{2026, 12, 24, 9, 30, 15, 0}});
    NotingPrinter printer_device(screen, setup.printer_unavailable);
    RecordingSaver saver;
    ScriptedEndRequests end_requests;
    RecordingLog log;
    run.status = play_run_on({screen, keyboard, tones, &keyboard, printer_device, saver, end_requests, clock, log},
                             run_workflow);
    run.final_screen = screen.model();
    run.printing_screen = printer_device.while_printing;
    run.printed = printer_device.printed;
  }
  sched_setaffinity(0, sizeof allowed, &allowed);
  close(slave);
  drain.join();
  if (master >= 0) close(master);
  run.terminal_bytes = output;
  run.paced_gaps = paced_run.paced_gaps;
  run.paced_cpu_waits = paced_run.paced_cpu_waits;
  return run;
}

TerminalRun play_on_pty(const std::string& keys) {
  PtySetup setup;
  setup.keys = keys;
  return play_on_pty(setup);
}

// One row as text without its trailing blanks. On a blank row find_last_not_of gives npos, and
// npos + 1 wraps to 0, so the result is the empty string.
std::string row_text(const ScreenModel& model, int row) {
  std::string text;
  for (int column = 0; column < screen_columns; ++column) text += model.at(row, column).glyph;
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The keys of one report from menu to question: report_keys("1", "n") is 1 and Enter, each sample
// value and Enter, then n and Enter. With an answer that leads back to the menu, the caller has to
// add keys for what follows.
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
  const int first_field_row = 4;
  for (std::size_t field = 0; field < report_field_count; ++field) {
    const int row = first_field_row + static_cast<int>(field);
    EXPECT_EQ(row_text(form, row).substr(27), values[field]) << "row " << row + 1;
    EXPECT_EQ(form.at(row, 27).color, 10);
  }
  const int below_form = first_field_row + static_cast<int>(report_field_count);
  EXPECT_EQ(row_text(form, below_form), "");
  EXPECT_EQ(row_text(form, below_form + 2), "      I am working........................");
  EXPECT_EQ(form.at(below_form + 2, 6).color, 12);
  EXPECT_FALSE(form.cursor_visible());
}

TEST(TerminalRun, TheTerminalShowsExactlyTheModelsScreen) {
  // After the report the menu gets an empty answer first and then q, so the last screen comes from
  // more than one pass through the menu's question.
  const TerminalRun run = play_on_pty(report_keys("2", "y") + "\r" + "q\r");
  EXPECT_EQ(run.status, 0);
  const Cp437Codec codec("UTF-8");
  // A second reading of the run, built from the bytes alone. A sequence the interpreter does not
  // expect stops the test at once, as the cells compared after it would mean little.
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
  // The long value went into field 1, so the empty answers start at field 2.
  for (std::size_t field = 2; field <= report_field_count; ++field) keys += "\r";
  const TerminalRun run = play_on_pty(keys + "n\r");
  EXPECT_EQ(run.status, 0);
  // 260 keys less the 255 that fit leave five refused, and each needs a bell of its own. Beeping
  // once for each read would give fewer, since the keys were all queued before the run began.
  EXPECT_EQ(std::count(run.terminal_bytes.begin(), run.terminal_bytes.end(), '\a'), 5);
}

// The answer at the question, and the colour of the menu's heading after it.
using HeadingCase = InputCase<int>;

class MenuHeadingColour : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(MenuHeadingColour, FollowsTheAnswerAtTheQuestion) {
  const TerminalRun run = play_on_pty(report_keys("1", GetParam().input) + "q\r");
  const ScreenModel& screen = run.final_screen;
  const std::string question = "  Would you like to create another report? " + GetParam().input;
  EXPECT_EQ(row_text(screen, 2), question.substr(0, question.find_last_not_of(' ') + 1));
  EXPECT_EQ(screen.at(2, 2).color, 13);
  EXPECT_EQ(row_text(screen, 4), " Please select type of damage");
  EXPECT_EQ(screen.at(4, 1).color, GetParam().expected);
  EXPECT_EQ(screen.at(6, 1).color, 11);
  EXPECT_EQ(row_text(screen, 10), " q");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Answers, MenuHeadingColour,
                         ::testing::Values(HeadingCase{"y", "y", 13}, HeadingCase{"Y", "Y", 13},
                                           HeadingCase{"no", "no", 15}, HeadingCase{"empty", "", 15}),
                         case_name);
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
  // The text behind the break key must not answer the closing prompt. The run still has to be
  // found waiting there before the drain thread sends x.
  setup.keys =
      "1\rAcme\x03"
      "typed ahead";
  setup.key_at_prompt = "x";
  const TerminalRun run = play_on_pty(setup);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.printed.empty());
  EXPECT_EQ(row_text(run.final_screen, 4), "  Vendor Name           :  Acme*Break*");
  EXPECT_EQ(row_text(run.final_screen, 5), "Hit any key to return to system");
  // The cursor rests at the start of the row below the prompt, and the x has left no mark.
  EXPECT_EQ(run.final_screen.position(), (Position{6, 0}));
}

TEST(TerminalRun, AHungUpTerminalEndsTheRunAsAFailure) {
  PtySetup setup;
  // Only the menu is answered, so when the form's first label shows and the master is closed, no
  // typed key is left for the run.
  setup.keys = "1\r";
  setup.hang_up_at = "Vendor Name";
  const TerminalRun run = play_on_pty(setup);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.printed.empty());
}

TEST(TerminalRun, TheFailureReportFollowsTheNoticeInItsColour) {
  PtySetup setup;
  setup.keys = report_keys("1", "n");
  // The failure leads to the closing prompt, so a key has to be ready for it; a run that ends with
  // the answer n needs none.
  setup.key_at_prompt = "x";
  setup.printer_unavailable = true;
  const TerminalRun run = play_on_pty(setup);
  EXPECT_EQ(run.status, 1);
  const ScreenModel& screen = run.final_screen;
  // The row is searched for rather than fixed, and the rows around it are then checked by their
  // distance from it. The assertion stops the test before a row past the scrolling part is used.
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
  // 256 KiB is far more than a pty buffers, so the write is sure to meet a full terminal on the
  // way.
  const std::string bytes(256 * 1024, 'x');
  std::size_t received = 0;
  const int writer = gettid();
  std::thread drain([&] {
    // Not a byte is read until the writer is seen in poll, which proves that it ran into the full
    // buffer and waited. Reading first could let the write through without a wait.
    EXPECT_TRUE(await_polling(writer)) << "the write waits for the terminal";
    char buffer[4096];
    // The loop counts bytes and does not wait for an end of file, because the slave stays open
    // until after the join.
    while (received < bytes.size()) {
      const ssize_t count = read(master, buffer, sizeof buffer);
      if (count <= 0) break;
      received += static_cast<std::size_t>(count);
    }
  });
  {
    Terminal terminal(-1, slave);
    EXPECT_NO_THROW(terminal.write(bytes));
    // Looked at while the Terminal still exists, so that setting the flag aside during its life
    // and restoring it at the end would not pass.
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
  // Matches an escape, a bracket, any digits and semicolons, and m: both \x1b[m and a longer one
  // such as \x1b[1;31m.
  const std::regex color_sequence("\x1b\\[[0-9;]*m");
  std::vector<std::string> sent;
  for (auto it = std::sregex_iterator(run.terminal_bytes.begin(), run.terminal_bytes.end(), color_sequence);
       it != std::sregex_iterator(); ++it)
    sent.push_back(it->str());
  EXPECT_EQ(sent, std::vector<std::string>{"\x1b[m"});
  const Cp437Codec codec("UTF-8");
  AnsiInterpreter terminal(codec);
  terminal.apply(run.terminal_bytes);
  // Only the characters are compared. The colours were never sent, so the interpreter's cells
  // cannot be held to the model's.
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

// The entry's name goes through entry_test_name because a test name may hold only letters, digits
// and underscores, and terminal names often have a hyphen.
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

// Keys typed with a pause between their bytes, on an idle machine and on
// a loaded one (four busy processes on the program's CPU).
struct PacedCase {
  int pause_ms;
  bool loaded;
};

std::string paced_case_name(const ::testing::TestParamInfo<PacedCase>& info) {
  return std::to_string(info.param.pause_ms) + "_ms" + (info.param.loaded ? "_loaded" : "_idle");
}

// How far a machine may be too busy for a paced test: the test's own
// typing may stretch a pause to `longest_pause`, and in a pause the program
// may wait for a CPU for `program_wait`.
struct PaceLimits {
  std::chrono::milliseconds longest_pause;
  std::chrono::milliseconds program_wait;
};

// The run of the form's first fields typed as `paced`, the rest left
// empty and the run ended; retried while the machine was busier than
// `limits` allow (beside the busy processes of a loaded run), skipped after
// five such tries.
std::optional<TerminalRun> play_paced(const std::vector<PtySetup::Paced>& paced, std::size_t fields_typed, bool loaded,
                                      PaceLimits limits) {
  PtySetup setup;
  setup.term = "xterm-256color";
  setup.keys = "1\r";
  setup.pace_after = "Vendor Name";
  setup.paced = paced;
  for (std::size_t field = fields_typed + 1; field <= report_field_count; ++field)
    setup.paced.push_back({std::chrono::milliseconds(0), "\r"});
  setup.paced.push_back({std::chrono::milliseconds(0), "n\r"});
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::optional<BusyCpu> busy;
    if (loaded) setup.busy = &busy.emplace(4);
    TerminalRun run = play_on_pty(setup);
    bool in_time = run.paced_gaps.size() == setup.paced.size();
    for (std::size_t at = 0; in_time && at < setup.paced.size(); ++at)
      in_time = setup.paced[at].pause.count() == 0 ||
                (run.paced_gaps[at] <= limits.longest_pause && run.paced_cpu_waits[at] <= limits.program_wait);
    if (in_time) return run;
  }
  return std::nullopt;
}

// Esc, then O or [ and a letter, typed with pauses of 25 ms and more
// between them as a typist's, the Esc once the program waits for keys:
// each key is typed after the erase, none lost.
class EscapeThenKeys : public ::testing::TestWithParam<PacedCase> {};

TEST_P(EscapeThenKeys, AreEachTyped) {
  const std::chrono::milliseconds pause(GetParam().pause_ms);
  std::vector<PtySetup::Paced> paced;
  const std::vector<std::string> typed{"OA", "Ok", "[D", "[a", "OP", "[2"};
  for (const std::string& keys : typed) {
    paced.push_back({std::chrono::milliseconds(0), "zz\x1b", PtySetup::PauseFrom::program_waiting});
    paced.push_back({pause, keys.substr(0, 1), PtySetup::PauseFrom::bytes_taken});
    paced.push_back({pause, keys.substr(1) + "\r"});
  }
  // The program decides the Esc alone 15 ms after it: it may wait for a CPU
  // for the rest of the 25. A longer pause only parts the keys more.
  const auto run = play_paced(paced, typed.size(), GetParam().loaded,
                              {.longest_pause = std::chrono::hours(1), .program_wait = std::chrono::milliseconds(10)});
  if (!run) GTEST_SKIP() << "the machine was too busy to type with pauses of " << pause.count() << " ms";
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(printed_vendor_name(*run), typed.front());
  for (std::size_t field = 1; field < typed.size(); ++field)
    EXPECT_NE(run->printed.find(": " + typed[field] + "\r\n"), std::string::npos) << typed[field];
  EXPECT_EQ(std::count(run->terminal_bytes.begin(), run->terminal_bytes.end(), '\a'), 0);
}

INSTANTIATE_TEST_SUITE_P(TypedInTime, EscapeThenKeys,
                         ::testing::Values(PacedCase{25, false}, PacedCase{50, false}, PacedCase{25, true},
                                           PacedCase{50, true}),
                         paced_case_name);

// Each editing key's sequence, as xterm sends it, with a pause of up to
// 10 ms between its bytes (a busy machine, ssh or a terminal server parts
// them so), its first byte once the program waits for keys: still the
// key, and nothing erased; Esc and O so parted, then nothing, is Alt-O,
// which beeps.
class SplitSequences : public ::testing::TestWithParam<PacedCase> {};

TEST_P(SplitSequences, AreStillTheirKeys) {
  const std::chrono::milliseconds pause(GetParam().pause_ms);
  struct Edit {
    std::string before;    // typed at once
    std::string sequence;  // one byte at a time, each after the pause
    std::string after;
    const char* value;
  };
  const std::vector<Edit> edits{
      {"abc", "\x1bOD", "1", "ab1"},          {"abc\x1bOH", "\x1bOC", "2", "a2c"},
      {"abc", "\x1bOH", "3", "3bc"},          {"abc\x1bOH", "\x1bOF", "4", "abc4"},
      {"abc\x1bOH", "\x1b[3~", "", "bc"},     {"abc\x1bOH", "\x1b[2~", "6", "6abc"},
      {"abc\x1bOH", "\x1b[1;2C", "7", "a7c"}, {"abc", "\x1bO", "", "abc"},
  };
  std::vector<PtySetup::Paced> paced;
  for (const Edit& edit : edits) {
    paced.push_back({std::chrono::milliseconds(0), edit.before});
    for (std::size_t at = 0; at < edit.sequence.size(); ++at)
      paced.push_back({at == 0 ? std::chrono::milliseconds(0) : pause, edit.sequence.substr(at, 1),
                       at == 0 ? PtySetup::PauseFrom::program_waiting : PtySetup::PauseFrom::write_before});
    paced.push_back({pause, edit.after + "\r"});
  }
  // Up to 12 ms, short of the 15 that part two keys.
  const auto run = play_paced(paced, edits.size(), GetParam().loaded,
                              {.longest_pause = std::chrono::milliseconds(12), .program_wait = std::chrono::hours(1)});
  if (!run) GTEST_SKIP() << "the machine was too busy to type with pauses of " << pause.count() << " ms";
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(printed_vendor_name(*run), edits.front().value);
  for (std::size_t field = 1; field < edits.size(); ++field)
    EXPECT_NE(run->printed.find(std::string(": ") + edits[field].value + "\r\n"), std::string::npos)
        << "field " << field + 1 << ": " << edits[field].value;
  EXPECT_EQ(std::count(run->terminal_bytes.begin(), run->terminal_bytes.end(), '\a'), 1);
}

INSTANTIATE_TEST_SUITE_P(TypedInTime, SplitSequences,
                         ::testing::Values(PacedCase{2, false}, PacedCase{5, false}, PacedCase{8, false},
                                           PacedCase{10, false}, PacedCase{2, true}, PacedCase{5, true},
                                           PacedCase{8, true}, PacedCase{10, true}),
                         paced_case_name);

// Keys and answers as each terminal sends them, typed into the first field
// at once after the form shows: the value read back from the page, the
// beeps counted. A terminal's answers arriving mid-field are dropped
// whole; Alt with a letter and control bytes of no editing key beep and
// erase nothing; the keypad types its labels, or on rxvt its cursor keys.
struct TypedCase {
  const char* name;
  const char* term;
  std::string typed;
  const char* value;
  int beeps;
};

void PrintTo(const TypedCase& typed_case, std::ostream* out) { *out << typed_case.name; }

class TypedAsSent : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedAsSent, GivesTheValueAndTheBeeps) {
  PtySetup setup;
  setup.term = GetParam().term;
  setup.keys = "1\r";
  setup.pace_after = "Vendor Name";
  setup.paced.push_back({std::chrono::milliseconds(0), GetParam().typed + "\r", PtySetup::PauseFrom::program_waiting});
  for (std::size_t field = 2; field <= report_field_count; ++field)
    setup.paced.push_back({std::chrono::milliseconds(0), "\r"});
  setup.paced.push_back({std::chrono::milliseconds(0), "n\r"});
  const TerminalRun run = play_on_pty(setup);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(printed_vendor_name(run), GetParam().value);
  EXPECT_EQ(std::count(run.terminal_bytes.begin(), run.terminal_bytes.end(), '\a'), GetParam().beeps);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Terminals, TypedAsSent,
    ::testing::Values(
        TypedCase{"da3_answer", "xterm-256color", "ab\x1bP!|00000000\x1b\\c", "abc", 0},
        TypedCase{"xtversion_answer", "xterm-256color", "ab\x1bP>|XTerm(390)\x1b\\c", "abc", 0},
        TypedCase{"osc_colour_answer", "xterm-256color", "ab\x1b]11;rgb:0000/0000/0000\x1b\\c", "abc", 0},
        TypedCase{"osc_answer_ended_by_bel", "st-256color", "ab\x1b]10;rgb:ffff/ffff/ffff\ac", "abc", 0},
        TypedCase{"apc_answer", "xterm-256color", "ab\x1b_Gi=1;OK\x1b\\c", "abc", 0},
        TypedCase{"alt_letter", "st-256color", "hello\x1bx", "hello", 1},
        TypedCase{"alt_left", "rxvt-unicode-256color", "hello\x1b\x1bODX", "hellX", 0},
        TypedCase{"control_bytes", "xterm-256color", std::string("a\0\x01\x0f\x11\x13\x16\x1c" "b", 9), "ab", 7},
        TypedCase{"xterm_vt52_home_end_without_entry", nullptr, "abc\x1bHX\x1b" "FY", "XbcY", 0},
        TypedCase{"vt52_keypad", "vt52", "\x1b?q\x1b?y\x1b?n\x1b?m\x1b?l", "19.-,", 0},
        TypedCase{"vt100_keypad", "vt100", "\x1bOt\x1bOx\x1bOy", "489", 0},
        TypedCase{"rxvt_keypad_without_num_lock", "rxvt-unicode-256color", "abcd\x1bOwX\x1bOq\x1bOt\x1bOn", "Xbc", 0},
        TypedCase{"rxvt_ctrl_arrows", "rxvt-unicode-256color", "abc\x1bOd\x1bOdX\x1bOcY", "aXcY", 0},
        TypedCase{"xterm_shifted_keys", "xterm-256color", "abcd\x1b[1;2HX\x1b[1;2C\x1b[3;2~\x1b[1;2F\x1b[1;2DY",
                  "XbY", 0},
        TypedCase{"st_shifted_keys", "st-256color", "abcd\x1b[1;2HX\x1b[1;2C\x1b[3;2~\x1b[1;2F\x1b[1;2DY", "XbY",
                  0}),
    case_name);
// clang-format on

// Where the terminal would hide its cursor on the black screen, the cursor
// is made light before anything is drawn and black again at the end; in the
// terminal's own colours, or on any other terminal, its colour is left alone.
TEST(TerminalRun, TheCursorIsMadeLightOnlyWhereItWouldBeLost) {
  struct Case {
    bool light_cursor;
    bool colors;
    bool recolored;
  };
  // The cursor is recoloured only when both hold, the terminal that would hide it and the
  // program's colours; each of the other two cases lacks one of them.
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
    // The search starts at 1 to pass over the sequence already found at the very start.
    EXPECT_EQ(bytes.find(light_cursor, 1), std::string::npos) << "once";
  }
}

}  // namespace
}  // namespace qrv::testing
