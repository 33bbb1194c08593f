#include "machine/this_machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "charset/locale_name.h"
#include "machine/build_settings.h"
#include "machine/printer_port_for.h"
#include "machine/run_wiring.h"
#include "machine/signal_end_requests.h"
#include "machine/steady_clock.h"
#include "machine/stream_devices.h"
#include "machine/syslog_system_log.h"
#include "machine/system_clock.h"
#include "printer/posix_device_file_calls.h"
#include "printer/report_file.h"
#include "signals/break_requests.h"
#include "signals/run_signals.h"
#include "terminfo/description_in_time.h"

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

// The name the environment gives the locale of characters, read as
// setlocale reads it: LC_ALL, else LC_CTYPE, else LANG.
std::string_view character_locale_name() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* name = std::getenv(variable); name != nullptr && *name != '\0') return name;
  return {};
}

// The codec for the locale of characters. Where its name settles it (UTF-8,
// or the C locale) the locale is not loaded, which would read several files
// before the first screen.
Cp437Codec codec_of_the_locale() {
  if (names_utf8_codec(character_locale_name())) return Cp437Codec::utf8();
  std::setlocale(LC_CTYPE, "");
  return Cp437Codec::for_locale();
}

// The run on this machine's devices, once the terminal's description is
// read.
int run_with(StandardStreams streams, const TerminalDescription& description, InterruptSignals& breaks,
             void (*workflow)()) {
  const Cp437Codec codec = codec_of_the_locale();
  const SystemClock clock;
  SteadyClock steady_clock;
  StreamDevices stream_devices(streams, description, codec, breaks, steady_clock);

  SignalEndRequests end_requests;
  PosixDeviceFileCalls device_file_calls;
  const std::unique_ptr<PrinterPort> port =
      printer_port_for(build_settings().printer_device,
                       PrinterNeeds{build_settings().printer_timeout, device_file_calls, steady_clock, end_requests});
  ReportFile saver(clock, report_folders());
  SyslogSystemLog log(clock);
  // The port is never null: the configure step refuses a printer setting
  // the program cannot read, and links the CUPS printer into a program
  // built for CUPS (machine/CMakeLists.txt), the two cases without a port.
  return play_run_on({stream_devices.screen(), stream_devices.input(), stream_devices.tones(),
                      stream_devices.closing_key(), *port, saver, end_requests, clock, log},
                     workflow);
}

}  // namespace

int run_on_this_machine(void (*workflow)()) {
  fill_closed_standard_descriptors();
  const StandardStreams streams = StandardStreams::of_this_process();
  // A printer or output pipe that goes away is an error of its write.
  std::signal(SIGPIPE, SIG_IGN);
  install_run_signals();
  InterruptSignals breaks;

  // The terminal's own description decides how the screens are drawn and
  // what its keys mean. Read once the break key is the run's, so that it
  // cuts a wait short; nothing to read when neither side is a terminal.
  const TerminalDescription description =
      read_description_in_time(streams.any_terminal() ? std::getenv("TERM") : nullptr);
  return run_with(streams, description, breaks, workflow);
}

}  // namespace qrv
