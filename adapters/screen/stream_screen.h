// Screen text as plain text with CR LF line ends, no colours, no escape
// sequences: on redirected standard output, or on a terminal that cannot
// place its cursor (a dumb terminal), where the typing is echoed too.
#pragma once

#include <optional>

#include "charset/cp437_codec.h"
#include "device_interfaces/screen.h"
#include "screen/typed_echo.h"
#include "tty/byte_streams.h"

namespace qrv {

class StreamScreen final : public Screen {
 public:
  // With `shows_typing`, the line being typed is echoed and beeps sound.
  StreamScreen(ByteSink& sink, const Cp437Codec& codec, bool shows_typing = false) : sink_(sink), codec_(codec) {
    if (shows_typing) echo_.emplace(codec);
  }

  void clear() override {}
  void set_color(int) override {}
  void print_text(const Text& text) override;
  void print_line(const Text& text) override;
  void begin_edit() override;
  void show_edit(const Text& value, std::size_t cursor) override;
  void end_edit(const Text& value, std::size_t cursor) override;
  void write_ending(const Text& text) override;
  void beep() override;
  bool fits() override { return true; }
  void flush() override {}
  void give_back() override {}

 private:
  ByteSink& sink_;
  const Cp437Codec& codec_;
  std::optional<TypedEcho> echo_;
};

}  // namespace qrv
