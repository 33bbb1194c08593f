// Lines from redirected standard input: LF, CR LF or CR end a line.
#pragma once

#include <string>

#include "charset/cp437_codec.h"
#include "device_interfaces/line_input.h"
#include "signals/break_requests.h"
#include "tty/byte_streams.h"

namespace qrv {

// Input bytes in one line past which the input is no longer taken as lines.
inline constexpr std::size_t longest_input_line = 64 * 1024;

class LineReader final : public LineInput {
 public:
  LineReader(ByteSource& source, const Cp437Codec& codec, BreakRequests& breaks);

  // The next line in the PC set: a Tab becomes spaces to the next multiple
  // of 8, other control bytes are dropped, a character the PC set lacks
  // becomes "?", and only the first 255 characters are kept.
  // "Input past end of file" once the input has ended, or when a line runs
  // past longest_input_line bytes.
  Text next_line();
  // The next line, shown on `screen` as if typed; throws BreakKey for a
  // break asked for while the run printed, drew or waited for the line.
  Text read_value(Screen& screen) override;

 private:
  bool next_byte(char& byte);
  void add_character(Text& line, std::string_view character) const;

  ByteSource& source_;
  const Cp437Codec& codec_;
  BreakRequests& breaks_;
  std::string buffer_;
  std::size_t position_ = 0;
  bool skip_line_feed_ = false;
};

}  // namespace qrv
