// The output side of the console: where screen text goes.
#pragma once

#include <cstddef>

#include "contract/text.h"

namespace qrv {

class Screen {
 public:
  virtual ~Screen() = default;

  virtual void clear() = 0;
  virtual void set_color(int color) = 0;
  virtual void print_text(const Text& text) = 0;
  virtual void print_line(const Text& text) = 0;

  // A line being typed, from the print position: shown while it is edited,
  // then left with the print position at the editing cursor.
  virtual void begin_edit() = 0;
  virtual void show_edit(const Text& value, std::size_t cursor) = 0;
  virtual void end_edit(const Text& value, std::size_t cursor) = 0;

  // Text of an ending ("*Break*", the failure report), CR and LF moving the
  // print position, in the current colour.
  virtual void write_ending(const Text& text) = 0;
  virtual void beep() = 0;
  // Whether the device can show the whole 80 x 25 screen now; while it
  // cannot, keys wait.
  virtual bool fits() = 0;
  // Puts what was drawn on the device before the program waits.
  virtual void flush() = 0;
  // The device as the program found it, but for what was drawn.
  virtual void give_back() = 0;
};

}  // namespace qrv
