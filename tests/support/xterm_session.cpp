/*
 * Starts an X server and an xterm on it as child processes, then works them through xdotool
 * commands run by a shell. The constructor's order matters: the server's display number, read from
 * a pipe, goes into xterm's environment, and the window is then searched for by title to get the
 * id that keys are sent to. The screen comes back through two files in the session's folder: `tty`
 * names the terminal that takes the print request, and `screens` collects the printouts. The
 * destructor ends xterm before the server it draws on.
 */
#include "tests/support/xterm_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace qrv::testing {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// `command` started with `environment` added, going with the test however
// the test ends, and holding none of the test's output open (the test
// runner waits for that to close); `keep_fd` stays open in it.
pid_t start(const std::vector<std::string>& command, const std::vector<std::string>& environment, int keep_fd = -1) {
  const pid_t child = fork();
  if (child == 0) {
    // Has the kernel kill the child when the thread that forked it ends, so a crashed test, whose
    // destructors never run, leaves no server behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    // Inherited pipe ends would keep their readers waiting. The default `keep_fd` of -1 matches no
    // descriptor here.
    for (int fd = 3; fd < 256; ++fd)
      if (fd != keep_fd) close(fd);
    // putenv keeps the pointer it is given; the strings last until exec replaces the process.
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> arguments;
    for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    execvp(arguments[0], arguments.data());
    // _exit skips the exit handlers and stdio buffers copied from the test, which would otherwise
    // run or be written twice.
    _exit(127);
  }
  return child;
}

// The guard matters because kill takes -1, the value of a child never started, as every process it
// may signal. The wait reaps the child and has no time limit.
void stop(pid_t child) {
  if (child <= 0) return;
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
}

// A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b", and empty text gives no
// lines.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

bool xterm_available() {
  return command_output("for tool in Xvfb xterm xdotool; do command -v $tool > /dev/null || exit; done; echo yes") ==
         "yes\n";
}

XtermSession::XtermSession(const fs::path& folder, const std::vector<std::string>& options,
                           const std::string& shell_command, bool vt52)
    : folder_(folder), vt52_(vt52) {
  // The server picks a free display and writes its number.
  int ends[2];
  if (pipe(ends) != 0) return;
  server_ = start({"Xvfb", "-displayfd", std::to_string(ends[1]), "-nolisten", "tcp", "-screen", "0", "1024x768x24"},
                  {}, ends[1]);
  // With this copy of the write end closed, the read below meets end of file if the server dies
  // before it writes a number.
  close(ends[1]);
  std::string number;
  char byte;
  while (read(ends[0], &byte, 1) == 1 && byte != '\n') number += byte;
  close(ends[0]);
  display_ = ":" + number;
  // The command notes its terminal, for the screen's read-back.
  std::ofstream(folder_ / "session.sh") << "tty > " << shell_quote((folder_ / "tty").string()) << "\n"
                                        << (vt52_ ? "printf '\\033[?2l'\n" : "") << "cd "
                                        << shell_quote(folder_.string()) << " && " << shell_command << "\n";
  std::vector<std::string> command = {"xterm", "-geometry", "80x25", "-title", "qrv-xterm-session", "-xrm",
                                      "XTerm*printerCommand: cat >> " + (folder_ / "screens").string(), "-xrm",
                                      "XTerm*printAttributes: 0",
                                      // xdotool types into the window with events it sends
                                      "-xrm", "XTerm*allowSendEvents: true"};
  command.insert(command.end(), options.begin(), options.end());
  // These go last because xterm takes all that follows -e as the command to run.
  command.insert(command.end(), {"-e", "sh", (folder_ / "session.sh").string()});
  xterm_ = start(command, {"DISPLAY=" + display_});
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (window_.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
    const std::string found =
        command_output(xdotool() + " search --sync --name qrv-xterm-session 2>/dev/null | head -n 1");
    // "123\n" becomes "123"; an empty answer leaves `window_` empty and the loop looks again.
    window_ = found.substr(0, found.find('\n'));
  }
}

std::string XtermSession::xdotool() const { return "DISPLAY=" + display_ + " xdotool"; }

XtermSession::~XtermSession() {
  stop(xterm_);
  stop(server_);
}

void XtermSession::type(const std::string& text) const {
  command_output(xdotool() + " type --window " + window_ + " --delay 20 " + shell_quote(text) + " 2>/dev/null");
}

void XtermSession::press(const std::string& key_name) const {
  command_output(xdotool() + " key --window " + window_ + " " + shell_quote(key_name) + " 2>/dev/null");
}

std::vector<std::string> XtermSession::lines() const {
  const fs::path screens = folder_ / "screens";
  // Just the length of the old printouts is used, to tell where the new one starts.
  const std::string before = fs::exists(screens) ? read_file(screens) : "";
  std::string terminal = fs::exists(folder_ / "tty") ? read_file(folder_ / "tty") : "";
  terminal = terminal.substr(0, terminal.find('\n'));
  // Until session.sh has run tty, there is no terminal to ask.
  if (terminal.empty()) return {};
  // Media Copy prints the screen; out of VT52 mode for it, and back.
  std::ofstream(terminal) << (vt52_ ? "\x1b<\x1b[i\x1b[?2l" : "\x1b[i") << std::flush;
  std::string printed;
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < deadline) {
    printed = fs::exists(screens) ? read_file(screens).substr(before.size()) : "";
    // A full printout has 25 rows, the height given in -geometry. After two seconds whatever has
    // arrived is returned, so callers can get fewer rows.
    if (split(printed).size() >= 25) break;
    std::this_thread::sleep_for(50ms);
  }
  return split(printed);
}

bool XtermSession::wait_for(const std::function<bool(const std::vector<std::string>&)>& ready) const {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    // Each look prints the screen afresh and can itself take two seconds.
    if (ready(lines())) return true;
    std::this_thread::sleep_for(200ms);
  }
  return false;
}

}  // namespace qrv::testing
