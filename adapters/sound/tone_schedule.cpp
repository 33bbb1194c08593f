/*
 * Gives every accepted letter a fixed pitch and the same length, and sums how long a player holds
 * its caller.
 */
#include "sound/tone_schedule.h"

#include <stdexcept>
#include <string>

namespace qrv {

namespace {

constexpr std::chrono::microseconds note_sound{449'700};
constexpr std::chrono::microseconds note_silence{63'500};

int hertz_of(char note) {
  switch (note) {
    case 'a':
    case 'A': return 1760;
    case 'c':
    case 'C': return 1047;
    default: throw std::invalid_argument(std::string("unsupported note in tune: '") + note + "'");
  }
}

}  // namespace

std::vector<Tone> parse_tune(std::string_view notes) {
  std::vector<Tone> tune;
  for (const char note : notes) tune.push_back(Tone{hertz_of(note), note_sound, note_silence});
  return tune;
}

std::chrono::microseconds blocking_part(const std::vector<Tone>& tune) {
  std::chrono::microseconds total{0};
  // The silence counts only between the two notes: two or more give 449.7 + 63.5 + 449.7 = 962.9
  // ms, one gives 449.7 ms, none gives 0.
  for (std::size_t i = 0; i < tune.size() && i < 2; ++i) {
    if (i > 0) total += tune[i - 1].silence;
    total += tune[i].sound;
  }
  return total;
}

}  // namespace qrv
