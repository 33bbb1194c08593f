// libtinfo, ncurses' low-level terminfo library: a terminal's entry read,
// and its flags, numbers and strings, with their parameters and padding as
// the entry's terminal is sent them.
#pragma once

#include <string>
#include <vector>

namespace qrv {

class Terminfo {
 public:
  Terminfo() = default;
  ~Terminfo();
  Terminfo(const Terminfo&) = delete;
  Terminfo& operator=(const Terminfo&) = delete;

  // The entry for `term`, padding reckoned for the speed of `line` (-1:
  // none); false when there is none. Padding is sent only where the entry
  // needs it: not with XON/XOFF flow control (xon), nor below the speed it
  // starts at (pb); padding marked mandatory always is.
  bool read(const char* term, int line);

  // The capabilities read, by their terminfo names. Each is taken from its
  // own place in the entry: looking one up by its name first builds
  // libtinfo's table of every name.
  enum Flag { am, bce, xenl, xon };
  enum Number { colors };
  // clang-format off
  enum String {
    cup, home, cr, cuf1, cub1, cuu1, cuf, cub, cuu, cud,  // the cursor's moves
    clear, civis, cnorm, ind, csr,                         // the screen
    sgr0, bold, blink, setaf, setab,                       // the attributes
    smkx, rmkx,                                            // the keypad's mode
  };
  // clang-format on

  bool flag(Flag which) const;
  // Negative where absent or cancelled.
  int number(Number which) const;
  // Null where absent or cancelled.
  const char* string(String which) const;
  // The entry's key capabilities (named k...), each with what it sends.
  struct KeyString {
    std::string name;
    std::string sent;
  };
  std::vector<KeyString> key_strings() const;
  // The names the entry goes by, its description left out.
  std::vector<std::string> names() const;

  // The string as sent, with up to two parameters: padding turned into pad
  // characters where the line needs them, else dropped. Empty where the
  // entry lacks it.
  std::string sent(String which) const;
  std::string sent(String which, int first, int second = 0) const;

 private:
  bool entry_read_ = false;
  bool pads_ = true;
};

}  // namespace qrv
