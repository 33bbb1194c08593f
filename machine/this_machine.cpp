#include "machine/this_machine.h"

#include <unistd.h>

#include <clocale>
#include <csignal>
#include <optional>

#include "machine/build_settings.h"
#include "machine/system_clock.h"
#include "printer/posix_printer_system.h"
#include "printer/printer_channel.h"
#include "printer/printer_device.h"
#include "printer/report_file.h"
#include "services/play_run.h"
#include "signals/break_requests.h"
#include "signals/run_signals.h"
#include "sound/chosen_tone_player.h"
#include "terminal/line_reader.h"
#include "terminal/stream_screen.h"
#include "terminal/terminal.h"
#include "terminal/terminal_keyboard.h"
#include "terminal/terminal_screen.h"

namespace qrv {

int run_on_this_machine(void (*workflow)()) {
  std::setlocale(LC_CTYPE, "");
  // A printer or output pipe that goes away is an error of its write.
  std::signal(SIGPIPE, SIG_IGN);
  install_run_signals();

  const Cp437Codec codec = Cp437Codec::for_locale();
  const SystemClock clock;
  SteadyClock steady_clock;
  InterruptSignals breaks;

  // Each side follows its own rule: the terminal where it is one, plain
  // lines where it is redirected.
  const bool keyboard_is_terminal = isatty(STDIN_FILENO) == 1;
  const bool screen_is_terminal = isatty(STDOUT_FILENO) == 1;
  std::optional<Terminal> terminal;
  if (keyboard_is_terminal || screen_is_terminal)
    terminal.emplace(keyboard_is_terminal ? STDIN_FILENO : -1, screen_is_terminal ? STDOUT_FILENO : -1);

  FdSink standard_output(STDOUT_FILENO);
  FdSource standard_input(STDIN_FILENO);
  std::optional<TerminalScreen> terminal_screen;
  std::optional<StreamScreen> stream_screen;
  Screen& screen = screen_is_terminal ? static_cast<Screen&>(terminal_screen.emplace(*terminal, codec))
                                      : stream_screen.emplace(standard_output, codec);
  std::optional<TerminalKeyboard> keyboard;
  std::optional<LineReader> lines;
  LineInput& input = keyboard_is_terminal
                         ? static_cast<LineInput&>(keyboard.emplace(*terminal, codec, breaks, steady_clock))
                         : lines.emplace(standard_input, codec, breaks);
  ChosenTonePlayer tones(keyboard_is_terminal ? STDIN_FILENO : screen_is_terminal ? STDOUT_FILENO : -1);
  KeyWait* closing_key = keyboard_is_terminal && screen_is_terminal ? &*keyboard : nullptr;
  RunConsole console(screen, input, tones, closing_key);

  PosixPrinterSystem printer_system;
  PrinterDevice device(build_settings().printer_device, build_settings().printer_timeout,
                       printer_system, steady_clock);
  ReportFile saver(clock, ".");
  PrinterChannel printer(device, saver);

  Services services{console, printer, clock};
  return play_run(services, workflow);
}

}  // namespace qrv
