// Prints the README's screens and printed page, as the program draws and
// prints them in a scripted run on a fixed clock, and writes pictures of
// the screens into the folder it is given.
// Usage: qrv_readme_screens PICTURE_FOLDER
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "keyboard/line_reader.h"
#include "machine/run_wiring.h"
#include "screen/terminal_screen.h"
#include "tests/support/noting_printer.h"
#include "tests/support/run_harness.h"
#include "tests/support/screen_svg.h"
#include "tty/terminal.h"
#include "workflow/field_table.h"
#include "workflow/workflow.h"

namespace qrv::testing {
namespace {

// Scripted lines, noting the screen as each question waits for its answer.
class NotingInput final : public LineInput {
 public:
  NotingInput(LineReader& lines, const TerminalScreen& screen) : lines_(lines), screen_(screen) {}
  Text read_value(Screen& screen) override {
    // The model is copied before the read, so the copy shows the question still waiting; after the
    // read it could already hold the typed answer.
    seen.push_back(screen_.model());
    return lines_.read_value(screen);
  }
  // One copy for each read_value call, in the order asked, so the front is the first question of
  // the run and the back the last.
  std::vector<ScreenModel> seen;

 private:
  LineReader& lines_;
  const TerminalScreen& screen_;
};

// Fences the rows as a Markdown text block. Empty rows at the end are dropped and those in between
// stay: "a", "", "b", "" gives three lines. With no rows left, the block is just its two fences.
std::string text_block(const std::vector<std::string>& rows) {
  std::size_t last = rows.size();
  while (last > 0 && rows[last - 1].empty()) --last;
  std::string block = "```text\n";
  for (std::size_t i = 0; i < last; ++i) block += rows[i] + "\n";
  return block + "```\n";
}

std::string screen_block(const ScreenModel& model, const Cp437Codec& codec) {
  std::vector<std::string> rows;
  for (int row = 0; row < screen_rows; ++row) {
    std::string text;
    for (int column = 0; column < screen_columns; ++column) text += model.at(row, column).glyph;
    // Trailing blanks are cut while the row is still in the model's own glyphs, before conversion
    // to the outside encoding. For a blank row find_last_not_of gives npos, and npos + 1 wraps to
    // 0, so the row becomes empty and text_block can drop it at the end.
    rows.push_back(codec.to_outside(text.substr(0, text.find_last_not_of(' ') + 1)));
  }
  return text_block(rows);
}

std::string page_block(const std::string& printed, const Cp437Codec& codec) {
  std::vector<std::string> lines = crlf_lines(printed);
  // Keeps the first 66 lines of the print. A shorter print is filled up with empty lines, which
  // text_block takes off again.
  lines.resize(66);
  for (auto& line : lines) line = codec.to_outside(line);
  return text_block(lines);
}

}  // namespace
}  // namespace qrv::testing

namespace qrv::testing {
namespace {

// The screen as text and, beside it, as a picture in `folder`.
void show_screen(const char* heading, const ScreenModel& model, const Cp437Codec& codec, const std::string& folder,
                 const char* picture) {
  // The text goes to standard output before the picture's file is opened, so it appears whether or
  // not that file can be written. The picture's link is relative to the README, not to `folder`.
  std::printf("### %s\n\n![%s](doc/screens/%s)\n\n%s\n", heading, heading, picture, screen_block(model, codec).c_str());
  std::FILE* file = std::fopen((folder + "/" + picture).c_str(), "w");
  if (file == nullptr) return;
  std::fputs(screen_svg(model, codec, heading).c_str(), file);
  std::fclose(file);
}

}  // namespace
}  // namespace qrv::testing

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string pictures = argv[1];
  using namespace qrv;
  using namespace qrv::testing;
  const Cp437Codec codec("UTF-8");
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  Terminal terminal(-1, nowhere);
  TerminalScreen screen(terminal, codec);
  StringSource script(report_input("1", sample_values(), "n"));
  ScriptedBreaks breaks;
  LineReader lines(script, codec, breaks);
  NotingInput input(lines, screen);
  RecordingTones tones;
  ScriptedClock clock({{2026, 12, 24, 9, 30, 15, 0}});
  NotingPrinter printer_device(screen);
  RecordingSaver saver;
  ScriptedEndRequests end_requests;
  RecordingLog log;
  const RunParts parts{screen, input, tones, nullptr, printer_device, saver, end_requests, clock, log};
  // The menu, each field and the question each waited for a line.
  if (play_run_on(parts, run_workflow) != 0 || input.seen.size() != report_field_count + 2) return 1;

  show_screen("The opening screen and the menu", input.seen.front(), codec, pictures, "opening.svg");
  show_screen("The form, while the report prints", printer_device.while_printing, codec, pictures, "form.svg");
  show_screen("The question after printing", input.seen.back(), codec, pictures, "question.svg");
  std::printf("### One printed page (each report prints it twice)\n\n%s",
              page_block(printer_device.printed, codec).c_str());
  return 0;
}
