// The renderer's bytes, applied by a small terminal to what it showed, give
// the screen the model holds; and they are few.
#include "screen/terminal_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "terminfo/terminal_description.h"
#include "tests/support/ansi_interpreter.h"
#include "tests/support/named_case.h"
#include "tests/support/terminfo_terminal.h"

namespace qrv::testing {
namespace {

// The renderer and the interpreting terminals share this codec, so the glyphs are encoded and
// decoded by the same rules.
const Cp437Codec codec("UTF-8");

// A terminal of each kind the renderer must draw right on.
struct TerminalKind {
  const char* name;
  // How the interpreting terminal behaves, while the drawing rules below are what the renderer is
  // told. Where a kind lacks something the renderer must work around, both have to say so, as
  // without_erase_in_color does.
  TerminalRules rules;
  DrawingRules drawing;
};

const TerminalKind xterm_like{"xterm", {}, {}};
// Only the terminal's side differs here: the renderer's default rules must already give bytes that
// look right on it.
const TerminalKind linux_console{"linux_console", {.linux_intensity = true}, {}};
const TerminalKind without_erase_in_color{"without_bce", {.erase_in_color = false}, {.erase_in_color = false}};
const TerminalKind rows_24{"rows_24", {.rows = 24}, {.rows = 24}};

// Joins a model to a terminal through the renderer. A test changes the model, calls draw() to send
// the difference, then expect_same() to compare; without the draw the terminal still shows the
// frame before.
class RoundTrip {
 public:
  // Members are built in the order they are declared, so the terminal comes before kind_ and must
  // take its rules from the parameter, not from the member.
  explicit RoundTrip(const TerminalKind& kind = xterm_like) : terminal(codec, kind.rules), kind_(kind) {}

  std::string draw() {
    // The model counts its scrolls from the start, but the renderer wants those since the last
    // frame: with 3 counted at the last draw and 5 now, it is told 2.
    const std::string bytes = render_update(view_, Frame{model.cells(), model.cursor(), model.cursor_visible()},
                                            model.scroll_count() - drawn_scrolls_, codec, kind_.drawing);
    // Without this the next frame would count the same scrolls again and move rows that had not
    // moved.
    drawn_scrolls_ = model.scroll_count();
    terminal.apply(bytes);
    return bytes;
  }
  // A failed ASSERT leaves only this function, so the calling test goes on to its next step.
  void expect_same(const std::string& context) const {
    // Checked first, because a sequence the terminal did not understand would explain any
    // difference found below.
    ASSERT_TRUE(terminal.unexpected().empty()) << context << ": " << terminal.unexpected().front();
    // With 24 rows the model's last row has no place on the terminal, so only the rows drawn are
    // compared.
    const int rows = kind_.drawing.rows;
    ASSERT_TRUE(looks_alike(terminal.cells(), model.cells(), rows))
        << context << "\n"
        << describe_difference(terminal.cells(), model.cells(), rows);
    const auto not_black = terminal.first_cell_not_on_black();
    ASSERT_FALSE(not_black) << context << ": row " << not_black->row + 1 << ", column " << not_black->column + 1
                            << " shows the terminal's own background";
    ASSERT_EQ(terminal.cursor_visible(), model.cursor_visible()) << context;
    // Where a hidden cursor stands cannot be seen, so its position is compared only while it
    // shows.
    if (model.cursor_visible()) {
      ASSERT_EQ(terminal.cursor(), model.cursor()) << context;
    }
  }

  ScreenModel model;
  AnsiInterpreter terminal;

 private:
  TerminalKind kind_;
  // What the renderer takes the terminal to be showing. It is unknown until the first draw and
  // kept between draws, which is what lets later updates be small.
  TerminalView view_ = TerminalView::unknown();
  std::uint64_t drawn_scrolls_ = 0;
};

// Random screens of every kind the model holds (edits, colours, text,
// lines, endings, clears), drawn and checked every third step or so.
void play_random_screens(ScreenModel& model, const std::function<void(const std::string&)>& draw_and_check) {
  // The fixed seed, with a plain remainder instead of a library distribution, gives the same steps
  // on every run, so a failing step number can be found again.
  std::mt19937 random(20261224);
  // Gives 0 to limit - 1; the limit must be above zero, as the remainder by zero is undefined.
  const auto pick = [&random](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
  const auto some_text = [&]() {
    std::string text(static_cast<std::size_t>(pick(120)), ' ');
    for (char& c : text) {
      const int kind = pick(10);
      // About six in ten are letters, two spaces and two bytes from 0x80 to 0xFF; control bytes
      // are never made.
      c = kind < 6 ? static_cast<char>('a' + pick(26)) : kind < 8 ? ' ' : static_cast<char>(0x80 + pick(128));
    }
    return text;
  };
  model.clear();
  std::string value;
  bool editing = false;
  for (int step = 0; step < 3000; ++step) {
    // During an edit only 0 to 2 can come up, so the value is replaced or the edit ended, and
    // nothing is printed or cleared until then. Outside one, all nine outcomes are open.
    switch (pick(editing ? 3 : 9)) {
      case 0:
      case 1: {  // edit (or start editing)
        if (!editing) {
          model.begin_edit();
          editing = true;
          value.clear();
        }
        // Up to 119 characters, enough to wrap past a row of 80 columns.
        value = some_text().substr(0, 255);
        // The extra one lets the cursor stand after the last character, and keeps the limit at 1
        // when the value is empty.
        model.show_edit(value, static_cast<std::size_t>(pick(static_cast<int>(value.size()) + 1)));
        break;
      }
      case 2:
        if (editing) {
          model.end_edit(value, value.size());
          editing = false;
        } else {
          model.clear();
        }
        break;
      // Covers the 16 colours and, from 16 up, the same ones blinking.
      case 3: model.set_color(pick(32)); break;
      case 4:
      case 5: model.print_text(some_text()); break;
      case 6:
      case 7: model.print_line(some_text()); break;
      default: model.write_ending("\r\n*Break*"); break;
    }
    // Undrawn steps pile up, so one update often has to carry several changes and scrolls at once.
    if (pick(3) == 0) draw_and_check("step " + std::to_string(step));
  }
  // The last steps may not have been drawn, and an edit may still be open; this frame checks them
  // too.
  draw_and_check("end");
}

class EachTerminal : public ::testing::TestWithParam<TerminalKind> {};

TEST_P(EachTerminal, RandomScreensSurviveTheRoundTrip) {
  RoundTrip trip(GetParam());
  play_random_screens(trip.model, [&trip](const std::string& context) {
    trip.draw();
    trip.expect_same(context);
  });
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminals, EachTerminal,
                         ::testing::Values(xterm_like, linux_console, without_erase_in_color, rows_24),
                         case_name);
// clang-format on

// Each terminal drawn with its own entry's strings, 24 rows as its entry
// has them, and read back by a terminal that knows only those strings.
class EachEntry : public ::testing::TestWithParam<const char*> {};

// Does the work of RoundTrip by hand, because the receiving terminal here is built from the entry
// instead of from fixed rules. The view and the scroll count are carried from frame to frame in
// the same way.
TEST_P(EachEntry, RandomScreensSurviveTheRoundTripInTheEntrysOwnStrings) {
  const int rows = 24;
  TerminfoTerminal terminal(GetParam(), codec, rows);
  ASSERT_TRUE(terminal.usable()) << "no entry for " << GetParam();
  DrawingRules drawing = drawing_rules(read_terminal_description(GetParam()));
  // The receiving terminal has these same 24 rows, so the drawing's last cell is the terminal's
  // own corner, and the rules must say so.
  drawing.rows = rows;
  drawing.ends_at_terminals_corner = true;
  ScreenModel model;
  TerminalView view = TerminalView::unknown();
  std::uint64_t drawn_scrolls = 0;
  play_random_screens(model, [&](const std::string& context) {
    // An ASSERT returns only from this lambda; without this line one wrong frame would be reported
    // again at the steps after it.
    if (::testing::Test::HasFailure()) return;
    terminal.apply(render_update(view, Frame{model.cells(), model.cursor(), model.cursor_visible()},
                                 model.scroll_count() - drawn_scrolls, codec, drawing));
    drawn_scrolls = model.scroll_count();
    ASSERT_TRUE(terminal.unexpected().empty()) << context << ": " << terminal.unexpected().front();
    const std::string difference = terminal.difference(model.cells(), rows);
    ASSERT_TRUE(difference.empty()) << context << ": " << difference;
    if (model.cursor_visible()) {
      ASSERT_EQ(terminal.cursor(), model.cursor()) << context;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Entries, EachEntry, ::testing::ValuesIn(terminals_of_docks),
                         [](const auto& test_case) { return entry_test_name(test_case.param); });

TEST(TerminalRenderer, ABrightColourThenANormalOneResetsTheIntensity) {
  RoundTrip trip(linux_console);
  trip.model.clear();
  trip.model.set_color(11);
  trip.model.print_line("light cyan");
  trip.model.set_color(3);
  trip.model.print_line("cyan");
  trip.model.set_color(15);
  trip.model.print_line("bright white");
  trip.model.set_color(7);
  trip.model.print_line("light grey");
  trip.draw();
  trip.expect_same("bright, then normal");
  // Row 1 follows light cyan (11 = 3 + 8) and row 3 follows bright white (15 = 7 + 8), so an
  // intensity left on would show in these two cells.
  EXPECT_EQ(trip.terminal.cells()[1][0].color, 3);
  EXPECT_EQ(trip.terminal.cells()[3][0].color, 7);
}

TEST(TerminalRenderer, WithoutEraseInColourScrolledInRowsAreWrittenBlack) {
  RoundTrip trip(without_erase_in_color);
  trip.model.clear();
  trip.model.set_color(10);
  for (int row = 0; row < 24; ++row) trip.model.print_line("line " + std::to_string(row));
  trip.draw();
  trip.model.print_line("new");
  const std::string bytes = trip.draw();
  EXPECT_NE(bytes.find("\x1b[1;24r"), std::string::npos);  // still scrolls
  // and writes the new row, not the screen
  EXPECT_LT(bytes.size(), 140u);
  trip.expect_same("scrolled");
}

TEST(TerminalRenderer, AnUnchangedScreenSendsNothing) {
  RoundTrip trip;
  trip.model.clear();
  trip.model.print_line("hello");
  trip.draw();
  // The first draw pays for clearing and text; this one has an unchanged view to compare with.
  EXPECT_EQ(trip.draw(), "");
}

TEST(TerminalRenderer, FirstFrameClearsAnUnknownTerminal) {
  RoundTrip trip;
  trip.model.clear();
  trip.model.set_color(11);
  trip.model.print_line("Another");
  const std::string bytes = trip.draw();
  EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
  trip.expect_same("first frame");
}

TEST(TerminalRenderer, ATypedCharacterIsOneByte) {
  RoundTrip trip;
  trip.model.clear();
  trip.model.set_color(10);
  trip.model.print_text("  Vendor Name           :  ");
  trip.model.begin_edit();
  // Drawing the empty edit first puts the cursor and colour in place, so the loop below measures
  // the typed characters alone, the space among them.
  trip.model.show_edit("", 0);
  trip.draw();
  std::string value;
  for (const char c : std::string("Acme Freight")) {
    value += c;
    trip.model.show_edit(value, value.size());
    EXPECT_EQ(trip.draw(), std::string(1, c));
  }
  trip.expect_same("typed");
}

TEST(TerminalRenderer, ScrollingUsesTheScrollRegionAndKeepsRow25) {
  RoundTrip trip;
  trip.model.clear();
  // Each line is 66 or 67 characters long, so sending even one of them again would break the limit
  // of 40 bytes below.
  for (int row = 0; row < 24; ++row) trip.model.print_line("line " + std::to_string(row) + std::string(60, '.'));
  trip.draw();
  trip.model.print_line("new");
  const std::string bytes = trip.draw();
  // The region spans rows 1 to 24, which leaves row 25 out of the scroll.
  EXPECT_NE(bytes.find("\x1b[1;24r"), std::string::npos);
  EXPECT_LT(bytes.size(), 40u);
  trip.expect_same("scrolled");
}

// Each colour in the entry's own strings (xterm's here): every attribute
// off (sgr0, which selects ASCII too), the colour, black.
const std::string plain = "\x1b(B\x1b[m";

TEST(TerminalRenderer, ColoursAreThePcColoursOnBlack) {
  // The PC's colour bits are blue 1, green 2 and red 4, while the terminal's are red 1, green 2
  // and blue 4. So blue, 1, becomes 34, and red, 4, becomes 31.
  EXPECT_EQ(color_sequence(1), plain + "\x1b[34m\x1b[40m");          // blue
  EXPECT_EQ(color_sequence(3), plain + "\x1b[36m\x1b[40m");          // cyan
  EXPECT_EQ(color_sequence(4), plain + "\x1b[31m\x1b[40m");          // red
  EXPECT_EQ(color_sequence(6), plain + "\x1b[33m\x1b[40m");          // brown
  EXPECT_EQ(color_sequence(7), plain + "\x1b[37m\x1b[40m");          // light grey
  EXPECT_EQ(color_sequence(9), plain + "\x1b[94m\x1b[40m");          // light blue
  EXPECT_EQ(color_sequence(14), plain + "\x1b[93m\x1b[40m");         // yellow
  EXPECT_EQ(color_sequence(15), plain + "\x1b[97m\x1b[40m");         // bright white
  // 28 is 16 + 8 + 4: blinking, bright and red, hence 5 and 91.
  EXPECT_EQ(color_sequence(28), plain + "\x1b[5m\x1b[91m\x1b[40m");  // light red, blinking
}

// Eight colours show the bright ones as bold; without colours, the
// intensity alone is bold.
TEST(TerminalRenderer, FewerColoursShowIntensityAsBold) {
  EXPECT_EQ(color_sequence(3, Palette::eight), plain + "\x1b[36m\x1b[40m");                 // cyan
  EXPECT_EQ(color_sequence(11, Palette::eight), plain + "\x1b[1m\x1b[36m\x1b[40m");         // light cyan
  // The same 28 with no bright codes to use: bold stands for the 8, and red is the plain 31.
  EXPECT_EQ(color_sequence(28, Palette::eight), plain + "\x1b[1m\x1b[5m\x1b[31m\x1b[40m");  // light red, blinking
  // Not even the black background is sent, since a terminal without colours has no sequence for
  // it.
  EXPECT_EQ(color_sequence(7, Palette::monochrome), plain);
  EXPECT_EQ(color_sequence(15, Palette::monochrome), plain + "\x1b[1m");
  EXPECT_EQ(color_sequence(23, Palette::monochrome), plain + "\x1b[5m");  // blinking light grey
}

// On eight colours, a change of colour alone is the colour alone; bold
// comes with a brighter one, and a dimmer one resets it.
TEST(TerminalRenderer, EightColoursChangeNoMoreThanTheyMust) {
  const DrawingRules eight{.palette = Palette::eight};
  ScreenModel model;
  model.clear();
  model.set_color(3);
  model.print_text("a");
  model.set_color(4);
  model.print_text("b");
  model.set_color(12);
  model.print_text("c");
  model.set_color(2);
  model.print_text("d");
  TerminalView view = TerminalView::unknown();
  // One frame from an unknown view, so it opens with whatever clears the screen; the check below
  // looks only at the run from the first letter on.
  const std::string bytes = render_update(view, Frame{model.cells(), model.cursor(), false}, 0, codec, eight);
  // From a to b only the red is sent, the black background still holding. For c, 12 is 8 + 4, so
  // bold joins the red. For d the bold must go, and the reset that drops it takes the background
  // too, so both colours follow it.
  EXPECT_NE(bytes.find("a\x1b[31mb\x1b[1m\x1b[31mc" + plain + "\x1b[32m\x1b[40md"), std::string::npos) << bytes;
}

// What the terminal lacks is not sent: hiding the cursor, the scroll region.
TEST(TerminalRenderer, NothingTheTerminalLacksIsSent) {
  DrawingRules lacking;
  lacking.strings.ansi_scroll_region = false;
  // An empty string is how the rules say that the terminal has no such sequence.
  lacking.strings.hide_cursor = lacking.strings.show_cursor = "";
  // Positions count from 0 and the terminal from 1, so row 3, column 5 goes out as 4;6.
  EXPECT_EQ(give_back_sequence(Position{3, 5}, lacking), plain + "\x1b[4;6H");
  // Resetting the scroll region sends the cursor home, so it has to come before the cursor is
  // placed.
  EXPECT_EQ(give_back_sequence(Position{3, 5}), plain + "\x1b[r\x1b[4;6H\x1b[?25h");
  ScreenModel model;
  model.clear();
  model.print_text("typed");
  TerminalView view = TerminalView::unknown();
  // The frame asks for a hidden cursor, which a terminal able to hide it would be sent a sequence
  // for.
  const std::string bytes = render_update(view, Frame{model.cells(), model.cursor(), false}, 0, codec, lacking);
  // This beginning is shared by the hiding and the showing sequence, so one search covers both.
  EXPECT_EQ(bytes.find("\x1b[?25"), std::string::npos) << "no cursor hidden or shown";
}

TEST(TerminalRenderer, GlyphsGoOutInTheLocaleEncoding) {
  RoundTrip trip;
  trip.model.clear();
  trip.model.print_text("Caf\x82 \xc9\xcd\xbb");
  const std::string bytes = trip.draw();
  // The accented letter takes two bytes and each line-drawing glyph three, yet each fills one
  // cell. The unbroken run also shows that no cursor movement is put between them.
  EXPECT_NE(bytes.find("Caf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"), std::string::npos);
}

}  // namespace
}  // namespace qrv::testing
