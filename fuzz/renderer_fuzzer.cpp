// Arbitrary screen operations: the rendered bytes, applied by the test
// terminal to what it showed, always give the model's screen.
#include <cstdint>
#include <cstdlib>

#include "screen/terminal_renderer.h"
#include "tests/support/ansi_interpreter.h"

namespace {

// libFuzzer reports an abort as a failing input, and unlike assert this check stays in builds with
// NDEBUG.
void require(bool holds) {
  if (!holds) std::abort();
}

// Printable PC text from fuzz bytes.
qrv::Text text_from(const std::uint8_t* data, std::size_t size) {
  qrv::Text text;
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = data[i];
    // A control byte moves up by 0x20, so 0x0A becomes '*' (0x2A); bytes from 0x80 up stay as they
    // are.
    text += static_cast<char>(byte < 0x20 ? byte + 0x20 : byte == 0x7F ? '~' : byte);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qrv::Cp437Codec codec("UTF-8");
  qrv::ScreenModel model;
  qrv::testing::AnsiInterpreter terminal(codec);
  qrv::TerminalView view = qrv::TerminalView::unknown();
  std::uint64_t drawn_scrolls = 0;
  bool editing = false;
  qrv::Text value;
  model.clear();
  std::size_t at = 0;
  // Past the end it gives 0, so an input cut off inside an operation still completes it.
  const auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  while (at < size) {
    const std::uint8_t operation = next();
    const std::size_t length = std::min<std::size_t>(next(), size - at);
    const qrv::Text text = text_from(data + at, length);
    switch (operation % 8) {
      case 0: model.clear(); break;
      case 1: model.set_color(next() % 32); break;
      case 2:
        model.print_text(text);
        at += length;
        break;
      case 3:
        model.print_line(text);
        at += length;
        break;
      case 4:
        // A further edit operation shows its value in the edit already open: begin_edit is not
        // called again before end_edit.
        if (!editing) model.begin_edit();
        editing = true;
        value = text.substr(0, qrv::line_limit);
        // The cursor may stand just after the last character, hence the + 1, which also keeps the
        // divisor from being 0 for an empty value.
        model.show_edit(value, next() % (value.size() + 1));
        at += length;
        break;
      case 5:
        if (editing) model.end_edit(value, value.size());
        editing = false;
        break;
      case 6: model.write_ending("\r\n*Break*"); break;
      default: {
        terminal.apply(qrv::render_update(view, {model.cells(), model.cursor(), model.cursor_visible()},
                                          model.scroll_count() - drawn_scrolls, codec));
        // Moved on only after the render, which needs the scrolls since the last drawing: 5
        // counted and 3 drawn give 2.
        drawn_scrolls = model.scroll_count();
        require(terminal.unexpected().empty());
        require(qrv::testing::looks_alike(terminal.cells(), model.cells()));
        require(terminal.cursor_visible() == model.cursor_visible());
        // A hidden cursor may be anywhere, so its position counts only while it shows.
        require(!model.cursor_visible() || terminal.cursor() == model.cursor());
      }
    }
  }
  return 0;
}
