#include "terminal/terminfo.h"

#include <dlfcn.h>
#include <term.h>

#include <cstring>
#include <type_traits>

namespace qrv {

namespace {

static_assert(std::is_same_v<decltype(&::tiparm), char* (*)(const char*, ...)>);
static_assert(std::is_same_v<decltype(&::tputs), int (*)(const char*, int, int (*)(int))>);

// tputs hands its output a byte at a time to a function without context.
std::string* tputs_output = nullptr;

int keep_byte(int byte) {
  tputs_output->push_back(static_cast<char>(byte));
  return byte;
}

}  // namespace

Terminfo::Terminfo() : handle_(dlopen("libtinfo.so.6", RTLD_NOW | RTLD_LOCAL)) {
  complete_ = handle_ != nullptr && find("setupterm", setupterm_) && find("tigetflag", tigetflag_) &&
              find("tigetnum", tigetnum_) && find("tigetstr", tigetstr_) && find("tiparm", tiparm_) &&
              find("tputs", tputs_) && find("del_curterm", del_curterm_) && find("strnames", strnames_) &&
              find("cur_term", cur_term_);
}

Terminfo::~Terminfo() {
  if (entry_read_) del_curterm_(*cur_term_);
  if (handle_ != nullptr) dlclose(handle_);
}

template <typename Symbol>
bool Terminfo::find(const char* symbol_name, Symbol& symbol) {
  symbol = reinterpret_cast<Symbol>(dlsym(handle_, symbol_name));
  return symbol != nullptr;
}

bool Terminfo::read(const char* term, int line) {
  int error = 0;
  // Nothing is written to the terminal; the line's speed is what padding
  // is reckoned for.
  entry_read_ = complete_ && setupterm_(term, line, &error) == 0;
  return entry_read_;
}

const char* Terminfo::string(const char* name) const {
  const char* value = tigetstr_(name);
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

bool Terminfo::some_key_sends(const char* bytes) const {
  for (int index = 0; strnames_[index] != nullptr; ++index) {
    if (strnames_[index][0] != 'k') continue;
    const char* sent = string(strnames_[index]);
    if (sent != nullptr && std::strcmp(sent, bytes) == 0) return true;
  }
  return false;
}

std::string Terminfo::padded(const char* text) const {
  std::string bytes;
  if (text == nullptr) return bytes;
  tputs_output = &bytes;
  tputs_(text, 1, keep_byte);
  tputs_output = nullptr;
  return bytes;
}

std::string Terminfo::sent(const char* name) const { return padded(string(name)); }

std::string Terminfo::sent(const char* name, int first, int second) const {
  const char* text = string(name);
  return text == nullptr ? std::string() : padded(tiparm_(text, first, second));
}

}  // namespace qrv
