// Arbitrary key bytes into the decoder and the line editor on the screen
// model: no crash, no hang, and the value and the screen stay valid.
#include <cstdint>
#include <cstdlib>

#include "keyboard/key_decoder.h"
#include "keyboard/line_editor.h"
#include "screen/screen_model.h"
#include "terminfo/terminal_description.h"
#include "workflow/field_table.h"

namespace {

using qrv::screen_columns;
using qrv::screen_rows;

void require(bool holds) {
  if (!holds) std::abort();
}

void check(const qrv::LineEditor& editor, const qrv::ScreenModel& screen) {
  const auto& text = editor.text();
  require(text.size() <= qrv::line_limit && editor.cursor() <= text.size());
  for (const char c : text) require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  for (const auto& row : screen.cells())
    for (const auto& cell : row) require(cell.color <= 31 && static_cast<unsigned char>(cell.glyph) >= 0x20);
  const auto position = screen.position();
  require(position.row >= 0 && position.row < qrv::scrolling_rows);
  require(position.column >= 0 && position.column <= screen_columns);
  for (int column = 0; column < screen_columns; ++column) require(screen.at(screen_rows - 1, column).is_blank());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qrv::Cp437Codec codec("UTF-8");
  if (size == 0) return 0;
  // The high bit: every terminal's quirks at once, else those of a
  // terminal without an entry; the next: an entry's keys that clash with
  // the common forms, as a Wyse's and an IBM 3151's do.
  qrv::KeyRules rules = qrv::TerminalDescription{}.keys;
  if (data[0] >= 0x80)
    for (const qrv::TerminalQuirk& quirk : qrv::terminal_quirks())
      for (const qrv::KeyForm& form : quirk.keys) rules.forms_beside_entry.add(std::string(form.sent), form.key);
  if ((data[0] & 0x40) != 0)
    for (const char* sent : {"\b", "\n", "\x1bW", "\x01@\r", "\x1b[M", "\x1bP \b", "\x7f", "\x1bOA"})
      rules.entry_keys.add(sent, qrv::Key{qrv::KeyKind::left});
  qrv::KeyDecoder decoder(codec, std::move(rules));
  qrv::ScreenModel screen;
  screen.clear();
  for (int row = 0; row < data[0] % 30; ++row) screen.print_line("line");  // start low enough to scroll
  // The form's prompts in turn, each value ended by a closing key.
  std::size_t field = 0;
  screen.print_text(qrv::report_fields[field].screen_prompt);
  screen.begin_edit();
  qrv::LineEditor editor;
  auto now = qrv::KeyDecoder::time_point{};
  for (std::size_t i = 1; i < size; ++i) {
    // A 0xFF byte stands for a pause long enough to decide a sequence begun.
    const bool pause = data[i] == 0xFF;
    now += std::chrono::milliseconds(pause ? 60 : 1);
    const auto keys =
        pause ? decoder.expire(now) : decoder.feed(std::string_view(reinterpret_cast<const char*>(data + i), 1), now);
    for (const qrv::Key& key : keys) {
      const auto outcome = editor.apply(key);
      if (outcome == qrv::EditOutcome::done || outcome == qrv::EditOutcome::break_key) {
        screen.end_edit(editor.text(), editor.cursor());
        check(editor, screen);
        screen.print_line("");
        field = (field + 1) % qrv::report_field_count;
        screen.print_text(qrv::report_fields[field].screen_prompt);
        screen.begin_edit();
        editor = qrv::LineEditor{};
      } else {
        screen.show_edit(editor.text(), editor.cursor());
      }
      check(editor, screen);
    }
  }
  return 0;
}
