#include "terminal/terminfo.h"

// term.h's capability names are macros: it stays in this file.
#include <term.h>

#include <cstring>

namespace qrv {

namespace {

// tputs hands its output a byte at a time to a function without context.
std::string* tputs_output = nullptr;

int keep_byte(int byte) {
  tputs_output->push_back(static_cast<char>(byte));
  return byte;
}

std::string padded(const char* text) {
  std::string bytes;
  if (text == nullptr) return bytes;
  tputs_output = &bytes;
  tputs(text, 1, keep_byte);
  tputs_output = nullptr;
  return bytes;
}

}  // namespace

Terminfo::~Terminfo() {
  if (entry_read_) del_curterm(cur_term);
}

bool Terminfo::read(const char* term, int line) {
  int error = 0;
  // Nothing is written to the terminal; the line's speed is what padding
  // is reckoned for.
  entry_read_ = setupterm(term, line, &error) == 0;
  return entry_read_;
}

bool Terminfo::flag(const char* name) const { return tigetflag(name) > 0; }

int Terminfo::number(const char* name) const { return tigetnum(name); }

const char* Terminfo::string(const char* name) const {
  const char* value = tigetstr(name);
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

bool Terminfo::some_key_sends(const char* bytes) const {
  // The entry's own table, name by name: asking for each key by its name
  // costs more than the rest of the reading.
  const TERMTYPE& entry = *reinterpret_cast<const TERMTYPE*>(cur_term);
  for (int index = 0; index < STRCOUNT && strnames[index] != nullptr; ++index) {
    if (strnames[index][0] != 'k') continue;
    const char* sent = entry.Strings[index];
    if (sent != nullptr && sent != reinterpret_cast<char*>(-1) && std::strcmp(sent, bytes) == 0) return true;
  }
  return false;
}

std::string Terminfo::sent(const char* name) const { return padded(string(name)); }

std::string Terminfo::sent(const char* name, int first, int second) const {
  const char* text = string(name);
  return text == nullptr ? std::string() : padded(tiparm(text, first, second));
}

}  // namespace qrv
