// libtinfo, ncurses' low-level terminfo library: a terminal's entry read,
// and its flags, numbers and strings, with their parameters and padding as
// the entry's terminal is sent them.
#pragma once

#include <string>

namespace qrv {

class Terminfo {
 public:
  Terminfo() = default;
  ~Terminfo();
  Terminfo(const Terminfo&) = delete;
  Terminfo& operator=(const Terminfo&) = delete;

  // The entry for `term`, padding reckoned for the speed of `line` (-1:
  // none); false when there is none.
  bool read(const char* term, int line);

  bool flag(const char* name) const;
  int number(const char* name) const;
  // A string capability; null where absent or cancelled.
  const char* string(const char* name) const;
  // Whether one of the entry's key capabilities (named k...) sends `bytes`.
  bool some_key_sends(const char* bytes) const;

  // The capability `name` as sent, with up to two parameters: padding turned
  // into pad characters where the line needs them, else dropped. Empty where
  // the entry lacks it.
  std::string sent(const char* name) const;
  std::string sent(const char* name, int first, int second = 0) const;

 private:
  bool entry_read_ = false;
};

}  // namespace qrv
