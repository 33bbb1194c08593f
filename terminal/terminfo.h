// libtinfo, loaded at run time while a terminal's entry is read: its flags,
// numbers and strings, and strings with their parameters and padding as
// the entry's terminal is sent them.
#pragma once

#include <string>

struct term;  // libtinfo's TERMINAL

namespace qrv {

class Terminfo {
 public:
  Terminfo();
  ~Terminfo();
  Terminfo(const Terminfo&) = delete;
  Terminfo& operator=(const Terminfo&) = delete;

  // The entry for `term`, padding reckoned for the speed of `line` (-1:
  // none); false when there is none, or no libtinfo.
  bool read(const char* term, int line);

  bool flag(const char* name) const { return tigetflag_(name) > 0; }
  int number(const char* name) const { return tigetnum_(name); }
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
  template <typename Symbol>
  bool find(const char* symbol_name, Symbol& symbol);
  std::string padded(const char* text) const;

  void* handle_;
  bool complete_ = false;
  bool entry_read_ = false;
  // libtinfo's own, as term.h declares them (its names are macros there:
  // the header is kept out of the code that draws).
  int (*setupterm_)(const char*, int, int*) = nullptr;
  int (*tigetflag_)(const char*) = nullptr;
  int (*tigetnum_)(const char*) = nullptr;
  char* (*tigetstr_)(const char*) = nullptr;
  char* (*tiparm_)(const char*, ...) = nullptr;
  int (*tputs_)(const char*, int, int (*)(int)) = nullptr;
  int (*del_curterm_)(term*) = nullptr;
  const char* const* strnames_ = nullptr;
  term** cur_term_ = nullptr;
};

}  // namespace qrv
