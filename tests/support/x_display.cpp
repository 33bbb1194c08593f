#include "tests/support/x_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace qrv::testing {

namespace {

// `command` started with `environment` added, going with the test however
// the test ends, and holding none of the test's output open (the test
// runner waits for that to close); `keep_fd` stays open in it.
pid_t start(const std::vector<std::string>& command, const std::vector<std::string>& environment, int keep_fd = -1) {
  const pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    for (int fd = 3; fd < 256; ++fd)
      if (fd != keep_fd) close(fd);
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> arguments;
    for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    execvp(arguments[0], arguments.data());
    _exit(127);
  }
  return child;
}

void stop(pid_t child) {
  if (child <= 0) return;
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
}

}  // namespace

bool x_display_available(const std::string& emulator) {
  return command_output("for tool in Xvfb xdotool " + shell_quote(emulator) +
                        "; do command -v $tool > /dev/null || exit; done; echo yes") == "yes\n";
}

XDisplay::XDisplay() {
  // The server picks a free display and writes its number. Its clients
  // reach it by the abstract socket alone, so that it leaves no
  // /tmp/.X11-unix of the first user's behind.
  int ends[2];
  if (pipe(ends) != 0) return;
  server_ = start({"Xvfb", "-displayfd", std::to_string(ends[1]), "-nolisten", "tcp", "-nolisten", "unix", "-screen",
                   "0", "1024x768x24"},
                  {}, ends[1]);
  close(ends[1]);
  std::string number;
  char byte;
  while (read(ends[0], &byte, 1) == 1 && byte != '\n') number += byte;
  close(ends[0]);
  display_ = ":" + number;
}

XDisplay::~XDisplay() {
  for (const pid_t client : clients_) stop(client);
  stop(server_);
}

std::string XDisplay::open_window(const std::vector<std::string>& command, const std::string& title) {
  clients_.push_back(start(command, {"DISPLAY=" + display_}));
  // xdotool's search waits for the window itself (--sync); bounded here.
  const std::string found = command_output("DISPLAY=" + display_ + " timeout 10 xdotool search --sync --name " +
                                           shell_quote(title) + " 2>/dev/null | head -n 1");
  return found.substr(0, found.find('\n'));
}

std::string XDisplay::xdotool() const { return "DISPLAY=" + display_ + " xdotool"; }

void XDisplay::type(const std::string& window, const std::string& text) const {
  command_output(xdotool() + " type --window " + window + " --delay 20 " + shell_quote(text) + " 2>/dev/null");
}

void XDisplay::press(const std::string& window, const std::string& key_name) const {
  command_output(xdotool() + " key --window " + window + " " + shell_quote(key_name) + " 2>/dev/null");
}

}  // namespace qrv::testing
