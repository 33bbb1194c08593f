// Screen text on redirected standard output: plain text with CR LF line
// ends, no colours, no escape sequences.
#pragma once

#include "services/cp437_codec.h"
#include "services/screen.h"
#include "terminal/byte_streams.h"

namespace qrv {

class StreamScreen final : public Screen {
 public:
  StreamScreen(ByteSink& sink, const Cp437Codec& codec) : sink_(sink), codec_(codec) {}

  void clear() override {}
  void set_color(int) override {}
  void print_text(const Text& text) override;
  void print_line(const Text& text) override;
  void begin_edit() override {}
  void show_edit(const Text&, std::size_t) override {}
  void end_edit(const Text& value, std::size_t cursor) override;
  void write_ending(const Text& text) override;
  void beep() override {}
  bool fits() override { return true; }
  void flush() override {}
  void give_back() override {}

 private:
  ByteSink& sink_;
  const Cp437Codec& codec_;
};

}  // namespace qrv
