// The run's screen, keyboard and speaker on this process's standard
// streams: the terminal's where a stream is one, plain lines where it is
// redirected.
#pragma once

#include <unistd.h>

#include <optional>

#include "charset/cp437_codec.h"
#include "device_interfaces/line_input.h"
#include "device_interfaces/screen.h"
#include "keyboard/line_reader.h"
#include "keyboard/terminal_keyboard.h"
#include "machine/steady_clock.h"
#include "screen/stream_screen.h"
#include "screen/terminal_screen.h"
#include "signals/break_requests.h"
#include "sound/chosen_tone_player.h"
#include "terminfo/terminal_description.h"
#include "tty/byte_streams.h"
#include "tty/terminal.h"

namespace qrv {

// Which of the standard streams are terminals.
struct StandardStreams {
  bool keyboard_is_terminal = false;
  bool screen_is_terminal = false;

  static StandardStreams of_this_process();
  bool any_terminal() const { return keyboard_is_terminal || screen_is_terminal; }
};

class StreamDevices {
 public:
  // `description`: the terminal's, read for TERM's value.
  StreamDevices(StandardStreams streams, const TerminalDescription& description, const Cp437Codec& codec,
                BreakRequests& breaks, SteadyClock& clock);
  StreamDevices(const StreamDevices&) = delete;
  StreamDevices& operator=(const StreamDevices&) = delete;

  Screen& screen() { return screen_; }
  LineInput& input() { return input_; }
  TonePlayer& tones() { return tones_; }
  // The closing key is waited for only where the clerk both sees the
  // screen and types at the terminal.
  ClosingKeyWait* closing_key();

 private:
  Screen& make_screen(const TerminalDescription& description, const Cp437Codec& codec);
  LineInput& make_input(const TerminalDescription& description, const Cp437Codec& codec, BreakRequests& breaks,
                        SteadyClock& clock);

  StandardStreams streams_;
  std::optional<Terminal> terminal_;
  FdSink standard_output_{STDOUT_FILENO};
  FdSource standard_input_{STDIN_FILENO};
  std::optional<TerminalScreen> terminal_screen_;
  std::optional<StreamScreen> stream_screen_;
  std::optional<TerminalKeyboard> keyboard_;
  std::optional<LineReader> lines_;
  Screen& screen_;
  LineInput& input_;
  ChosenTonePlayer tones_;
};

}  // namespace qrv
