/*
 * Picks the screen and the keyboard separately, so one may be the terminal while the other is
 * redirected. The chosen device is built inside its optional member, and the rest of the class
 * reaches it through a reference.
 */
#include "machine/stream_devices.h"

#include <cstdlib>

#include "screen/cursor_color.h"

namespace qrv {

StandardStreams StandardStreams::of_this_process() { return {isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1}; }

// Members are initialised in their declared order: the terminal and the empty optionals must come
// before screen_ and input_, whose makers fill those optionals and use the terminal. A redirected
// stream is passed to the terminal as -1.
StreamDevices::StreamDevices(StandardStreams streams, const TerminalDescription& description, const Cp437Codec& codec,
                             BreakRequests& breaks, SteadyClock& clock)
    : streams_(streams),
      terminal_(streams.any_terminal()
                    ? std::optional<Terminal>(std::in_place, streams.keyboard_is_terminal ? STDIN_FILENO : -1,
                                              streams.screen_is_terminal ? STDOUT_FILENO : -1, description.flow_control)
                    : std::nullopt),
      screen_(make_screen(description, codec)),
      input_(make_input(description, codec, breaks, clock)),
      tones_(streams.keyboard_is_terminal ? STDIN_FILENO
             : streams.screen_is_terminal ? STDOUT_FILENO
                                          : -1,
             clock) {}

// keyboard_ is filled whenever the keyboard is a terminal, so the dereference holds.
ClosingKeyWait* StreamDevices::closing_key() {
  return streams_.keyboard_is_terminal && streams_.screen_is_terminal ? &*keyboard_ : nullptr;
}

// Drawn in place where the terminal can place the cursor, else as plain
// text with the typing echoed.
Screen& StreamDevices::make_screen(const TerminalDescription& description, const Cp437Codec& codec) {
  if (!streams_.screen_is_terminal || !description.strings.addresses_cursor())
    return stream_screen_.emplace(standard_output_, codec, streams_.screen_is_terminal);
  // NO_COLOR set and not empty: the screens without colours, and the
  // intensity as bold where the terminal has it.
  const char* no_color = std::getenv("NO_COLOR");
  // NO_COLOR=1 turns colours off, while NO_COLOR set to nothing leaves them on if the terminal
  // shows intensity.
  const bool colors = (no_color == nullptr || *no_color == '\0') && description.strings.shows_intensity();
  DrawingRules drawing = drawing_rules(description);
  drawing.light_cursor = cursor_lost_on_black(description.cursor_in_foreground_color, std::getenv("COLORFGBG"));
  return terminal_screen_.emplace(*terminal_, codec, drawing, colors);
}

LineInput& StreamDevices::make_input(const TerminalDescription& description, const Cp437Codec& codec,
                                     BreakRequests& breaks, SteadyClock& clock) {
  // Past this line the keyboard is a terminal, which means terminal_ was built.
  if (!streams_.keyboard_is_terminal) return lines_.emplace(standard_input_, codec, breaks);
  return keyboard_.emplace(*terminal_, codec, description.keys, breaks, clock);
}

}  // namespace qrv
