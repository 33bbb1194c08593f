/*
 * Runs one xterm and reads its screen back through files in the session's folder. The constructor
 * writes session.sh, which puts the terminal's name in tty before it runs the command, and has
 * xterm append its printouts to screens. lines() writes a print request straight to that terminal
 * and takes what screens gained as the current screen; wait_for repeats this until its condition
 * holds.
 */
#include "tests/support/xterm_session.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include "tests/support/event_wait.h"
#include "tests/support/poll_wait.h"
#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace qrv::testing {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A newline ends a row and does not start another, so "a\nb\n" gives two rows and empty text none.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

bool xterm_available() { return x_display_available("xterm"); }

XtermSession::XtermSession(const fs::path& folder, const std::vector<std::string>& options,
                           const std::string& shell_command, bool vt52)
    : folder_(folder), vt52_(vt52) {
  // The command notes its terminal, for the screen's read-back.
  std::ofstream(folder_ / "session.sh") << "tty > " << shell_quote((folder_ / "tty").string()) << "\n"
                                        << (vt52_ ? "printf '\\033[?2l'\n" : "") << "cd "
                                        << shell_quote(folder_.string()) << " && " << shell_command << "\n";
  std::vector<std::string> command = {"xterm", "-geometry", "80x25", "-title", "qrv-xterm-session", "-xrm",
                                      "XTerm*printerCommand: cat >> " + (folder_ / "screens").string(), "-xrm",
                                      "XTerm*printAttributes: 0",
                                      // xdotool types into the window with events it sends
                                      "-xrm", "XTerm*allowSendEvents: true"};
  // xterm takes what follows -e as the command to run, so the caller's options go in ahead of it.
  command.insert(command.end(), options.begin(), options.end());
  command.insert(command.end(), {"-e", "sh", (folder_ / "session.sh").string()});
  window_ = display_.open_window(command, "qrv-xterm-session");
}

void XtermSession::type(const std::string& text) const { display_.type(window_, text); }

void XtermSession::press(const std::string& key_name) const { display_.press(window_, key_name); }

std::vector<std::string> XtermSession::lines() const {
  const fs::path screens = folder_ / "screens";
  // screens only grows, so its length before the request marks where the new printout starts: with
  // 2000 bytes there, rows are read from byte 2000 on.
  const std::string before = fs::exists(screens) ? read_file(screens) : "";
  std::string terminal = fs::exists(folder_ / "tty") ? read_file(folder_ / "tty") : "";
  terminal = terminal.substr(0, terminal.find('\n'));
  if (terminal.empty()) return {};
  // Media Copy prints the screen; out of VT52 mode for it, and back.
  std::ofstream(terminal) << (vt52_ ? "\x1b<\x1b[i\x1b[?2l" : "\x1b[i") << std::flush;
  std::string printed;
  await_file(
      screens,
      [&] {
        printed = fs::exists(screens) ? read_file(screens).substr(before.size()) : "";
        return split(printed).size() >= 25;
      },
      2s);
  return split(printed);
}

// `ready` may be handed no rows, before session.sh has noted the terminal, or fewer than 25, when
// a printout takes over two seconds, so it must check the size before it indexes a row.
bool XtermSession::wait_for(const std::function<bool(const std::vector<std::string>&)>& ready) const {
  // The screen is printed anew at each look: nothing tells of a change.
  return await_condition([&] { return ready(lines()); }, 10s, 200ms);
}

}  // namespace qrv::testing
