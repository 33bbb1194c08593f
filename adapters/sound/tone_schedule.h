// Music-macro notation as the program plays it: each note of octave 4 at
// tempo 120 in quarter notes, sounding 7/8 of its length.
#pragma once

#include <chrono>
#include <string_view>
#include <vector>

namespace qrv {

struct Tone {
  int hertz;
  std::chrono::microseconds sound;
  std::chrono::microseconds silence;
};

// Notes "a" (1760 Hz) and "c" (1047 Hz); anything else throws
// std::invalid_argument naming it.
std::vector<Tone> parse_tune(std::string_view notes);

// How long play_tones blocks: until the second note's sound ends.
std::chrono::microseconds blocking_part(const std::vector<Tone>& tune);

}  // namespace qrv
