/*
 * Builds a console on standard input and output, with silent tones, and a printer on the
 * configured device, then plays the workflow over them and gives back the run's result.
 */
#include "console/this_machine.h"

#include <unistd.h>

#include <clocale>
#include <csignal>

#include "console/build_settings.h"
#include "console/line_reader.h"
#include "console/printer_system.h"
#include "console/printer_device.h"
#include "console/run_endings.h"
#include "console/silent_tones.h"
#include "console/stream_screen.h"

namespace qrv {

int run_on_this_machine(void (*workflow)()) {
  // Takes the character set from the environment; until this call the program is in the "C"
  // locale.
  std::setlocale(LC_CTYPE, "");
  // A printer or output pipe that goes away is an error of its write.
  std::signal(SIGPIPE, SIG_IGN);

  const Cp437Codec codec = Cp437Codec::for_locale();
  const SystemClock clock;
  FdSink standard_output(STDOUT_FILENO);
  FdSource standard_input(STDIN_FILENO);
  StreamScreen screen(standard_output, codec);
  LineReader lines(standard_input, codec);
  SilentTones tones;
  Console console(screen, lines, tones, nullptr);

  // Declared before the device that is handed it: locals are destroyed in reverse order, so the
  // user goes first.
  PosixPrinterSystem printer_system;
  PrinterDevice device(build_settings().printer_device, build_settings().printer_timeout,
                       printer_system);
  ReportFile saver(clock, ".");
  PrinterChannel printer(device, saver);

  Services services{console, printer, clock};
  return play_run(services, workflow);
}

}  // namespace qrv
