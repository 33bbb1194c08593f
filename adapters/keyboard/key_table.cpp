/*
 * Finds the key listed for a byte string by scanning every entry; the first key added for a string
 * stays.
 */
#include "keyboard/key_table.h"

namespace qrv {

void KeyTable::add(std::string bytes, Key key) {
  if (bytes.empty() || match(bytes).whole != nullptr) return;
  entries_.push_back(Entry{std::move(bytes), key});
}

KeyTable::Match KeyTable::match(std::string_view bytes) const {
  Match found;
  for (const Entry& entry : entries_) {
    if (!std::string_view(entry.bytes).starts_with(bytes)) continue;
    // With ESC O and ESC O P both listed, ESC O sets both: a whole key that may still go on.
    if (entry.bytes.size() == bytes.size()) found.whole = &entry.key;
    else found.longer = true;
  }
  return found;
}

}  // namespace qrv
