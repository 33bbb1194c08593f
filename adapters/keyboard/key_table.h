// The strings a terminal's keys send, as its entry lists them, each with
// the key it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "keyboard/keys.h"

namespace qrv {

class KeyTable {
 public:
  // `bytes` is `key`; where a string is already another key's, the first
  // added stays.
  void add(std::string bytes, Key key);

  struct Match {
    const Key* whole = nullptr;  // the key `bytes` are, if any
    bool longer = false;         // some key's string goes on after `bytes`
  };
  Match match(std::string_view bytes) const;

 private:
  struct Entry {
    std::string bytes;
    Key key;
  };
  std::vector<Entry> entries_;
};

}  // namespace qrv
