// Editing one typed line: overwrite mode at the start, Ins for insert mode,
// at most 255 characters.
#pragma once

#include <cstddef>

#include "contract/text.h"
#include "keyboard/keys.h"

namespace qrv {

enum class EditOutcome { editing, refused, done, break_key };

class LineEditor {
 public:
  EditOutcome apply(const Key& key);

  const Text& text() const { return text_; }
  std::size_t cursor() const { return cursor_; }

 private:
  bool type(char character);
  EditOutcome type_spaces_to_tab_stop();

  Text text_;
  std::size_t cursor_ = 0;
  bool inserting_ = false;
};

}  // namespace qrv
