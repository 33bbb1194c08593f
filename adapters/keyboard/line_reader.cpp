#include "keyboard/line_reader.h"

#include "charset/outside_character.h"
#include "device_interfaces/device_outcomes.h"
#include "keyboard/tab_stops.h"

namespace qrv {

namespace {

// Input that ends before a line it was asked for.
[[noreturn]] void input_ended() { throw DeviceFailure{"Input past end of file"}; }

}  // namespace

LineReader::LineReader(ByteSource& source, const Cp437Codec& codec, BreakRequests& breaks)
    : source_(source), codec_(codec), breaks_(breaks) {}

bool LineReader::next_byte(char& byte) {
  if (position_ == buffer_.size()) {
    buffer_.resize(4096);
    std::optional<std::size_t> count;
    while (!(count = source_.read(buffer_.data(), buffer_.size())))
      if (breaks_.take()) throw BreakKey{};  // SIGINT while waiting for input
    buffer_.resize(*count);
    position_ = 0;
    if (buffer_.empty()) return false;
  }
  byte = buffer_[position_++];
  return true;
}

void LineReader::add_character(Text& line, std::string_view character) const {
  if (line.size() >= line_limit) return;
  const auto lead = static_cast<unsigned char>(character.front());
  if (lead == '\t') {
    line.append(std::min(spaces_to_tab_stop(line.size()), line_limit - line.size()), ' ');
  } else if (lead >= 0x20 && lead != 0x7F) {
    line += codec_.to_pc(character).value_or('?');
  }
}

Text LineReader::next_line() {
  Text line;
  OutsideCharacter character(codec_);
  bool any_byte = false;
  std::size_t line_bytes = 0;
  char byte;
  while (next_byte(byte)) {
    // Far more than a line holds with no line end is no line (/dev/zero,
    // a binary file): the input is taken as ended rather than read forever.
    if (++line_bytes > longest_input_line) input_ended();
    if (skip_line_feed_) {
      skip_line_feed_ = false;
      if (byte == '\n') continue;
    }
    any_byte = true;
    if (byte == '\r' || byte == '\n') {
      skip_line_feed_ = byte == '\r';
      if (!character.empty()) add_character(line, character.take());
      return line;
    }
    if (!character.empty() && !OutsideCharacter::continued_by(byte))
      add_character(line, character.take());  // a sequence cut short
    if (character.add(byte)) add_character(line, character.take());
  }
  if (!character.empty()) add_character(line, character.take());
  if (!any_byte) input_ended();
  return line;
}

Text LineReader::read_value(Screen& screen) {
  if (breaks_.take()) {
    screen.end_edit({}, 0);
    throw BreakKey{};
  }
  const Text value = next_line();
  screen.end_edit(value, value.size());
  return value;
}

}  // namespace qrv
