#include "machine/this_machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "machine/build_settings.h"
#include "machine/printer_port_for.h"
#include "machine/signal_end_requests.h"
#include "machine/steady_clock.h"
#include "machine/system_clock.h"
#include "printer/posix_device_file_calls.h"
#include "printer/printer_channel.h"
#include "printer/report_file.h"
#include "run/play_run.h"
#include "signals/break_requests.h"
#include "signals/run_signals.h"
#include "sound/chosen_tone_player.h"
#include "terminal/cursor_color.h"
#include "terminal/line_reader.h"
#include "terminal/stream_screen.h"
#include "terminal/terminal.h"
#include "terminal/terminal_description.h"
#include "terminal/terminal_keyboard.h"
#include "terminal/terminal_screen.h"

namespace qrv {

namespace {

// Where a report the printer could not take is kept: the working folder,
// else the home folder, else /var/tmp, which survives a reboot.
std::vector<std::string> report_folders() {
  std::vector<std::string> folders;
  const auto add = [&folders](const std::string& folder) {
    if (!folder.empty() && folder.front() == '/' && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  };
  if (char* working = getcwd(nullptr, 0)) {
    add(working);
    std::free(working);
  }
  if (const char* home = std::getenv("HOME")) add(home);
  add("/var/tmp");
  return folders;
}

// A standard descriptor the caller left closed becomes /dev/null, before
// anything else opens a file: otherwise the next file opened (the signal
// pipe, the printer) would take its number and be read or written as it.
void fill_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", (fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) | O_NOCTTY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace

int run_on_this_machine(void (*workflow)()) {
  fill_closed_standard_descriptors();
  // Each side follows its own rule: the terminal where it is one, plain
  // lines where it is redirected.
  const bool keyboard_is_terminal = isatty(STDIN_FILENO) == 1;
  const bool screen_is_terminal = isatty(STDOUT_FILENO) == 1;
  std::setlocale(LC_CTYPE, "");
  // A printer or output pipe that goes away is an error of its write.
  std::signal(SIGPIPE, SIG_IGN);
  install_run_signals();

  const Cp437Codec codec = Cp437Codec::for_locale();
  const SystemClock clock;
  SteadyClock steady_clock;
  InterruptSignals breaks;

  // The terminal's own description decides how the screens are drawn: in
  // place where it can place the cursor, else as plain text with the typing
  // echoed. Read once the break key is the run's, so that it cuts a wait
  // short; nothing to read when neither side is a terminal.
  const TerminalDescription description =
      read_description_in_time(keyboard_is_terminal || screen_is_terminal ? std::getenv("TERM") : nullptr);
  std::optional<Terminal> terminal;
  if (keyboard_is_terminal || screen_is_terminal)
    terminal.emplace(keyboard_is_terminal ? STDIN_FILENO : -1, screen_is_terminal ? STDOUT_FILENO : -1);

  FdSink standard_output(STDOUT_FILENO);
  FdSource standard_input(STDIN_FILENO);
  std::optional<TerminalScreen> terminal_screen;
  std::optional<StreamScreen> stream_screen;
  // NO_COLOR set and not empty: the screens without colours.
  const char* no_color = std::getenv("NO_COLOR");
  const bool colors_wanted = no_color == nullptr || *no_color == '\0';
  // Without colours, the intensity as bold where the terminal has it.
  const ControlStrings& strings = description.strings;
  const bool colors = colors_wanted && strings.shows_intensity();
  DrawingRules drawing = drawing_rules(description);
  drawing.light_cursor = cursor_lost_on_black(std::getenv("TERM"), std::getenv("COLORFGBG"));
  Screen& screen = screen_is_terminal && strings.addresses_cursor()
                       ? static_cast<Screen&>(terminal_screen.emplace(*terminal, codec, drawing, colors))
                       : stream_screen.emplace(standard_output, codec, screen_is_terminal);
  std::optional<TerminalKeyboard> keyboard;
  std::optional<LineReader> lines;
  LineInput& input = keyboard_is_terminal ? static_cast<LineInput&>(keyboard.emplace(
                                                *terminal, codec, description.csi_p_is_break, breaks, steady_clock))
                                          : lines.emplace(standard_input, codec, breaks);
  ChosenTonePlayer tones(keyboard_is_terminal ? STDIN_FILENO : screen_is_terminal ? STDOUT_FILENO : -1, steady_clock);
  ClosingKeyWait* closing_key = keyboard_is_terminal && screen_is_terminal ? &*keyboard : nullptr;
  RunConsole console(screen, input, tones, closing_key);

  SignalEndRequests end_requests;
  PosixDeviceFileCalls device_file_calls;
  const std::unique_ptr<PrinterPort> port =
      printer_port_for(build_settings().printer_device,
                       PrinterNeeds{build_settings().printer_timeout, device_file_calls, steady_clock, end_requests});
  ReportFile saver(clock, report_folders());
  PrinterChannel printer(*port, saver, end_requests);

  Services services{console, printer, clock};
  const int status = play_run(services, workflow);
  end_requests.release();  // a request that waited while a report printed ends the run now
  return status;
}

}  // namespace qrv
