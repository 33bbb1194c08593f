#include "tests/support/tmux_session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/event_wait.h"
#include "workflow/field_table.h"

namespace qrv::testing {

// Throws only if the pipe cannot be opened. The command's exit status is dropped, so a failing
// command shows only in what it printed, perhaps nothing.
std::string command_output(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[4096];
  for (std::size_t count; (count = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, count);
  pclose(pipe);
  return output;
}

namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ANSI and the PC swap the bits of red and blue: ANSI's red, 1, is the PC's 4, and its yellow, 3,
// is 6.
constexpr int pc_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Parameters act in order on the pen: "0;1;31" clears it, then sets bold and colour 4. Bold stays
// a flag of its own and does not brighten the colour, while 91 gives 12.
void apply_sgr(const std::string& parameters, PaneCell& pen) {
  std::stringstream in(parameters);
  for (std::string part; std::getline(in, part, ';');) {
    const int p = part.empty() ? 0 : std::stoi(part);
    if (p == 0) pen = PaneCell{};
    else if (p == 1) pen.bold = true;
    else if (p == 22) pen.bold = false;
    else if (p == 5) pen.blink = true;
    else if (p == 25) pen.blink = false;
    else if (p == 39) pen.color = -1;
    else if (p >= 30 && p <= 37) pen.color = pc_of_ansi[p - 30];
    else if (p >= 90 && p <= 97) pen.color = 8 + pc_of_ansi[p - 90];
    else if (p == 49) pen.background = -1;
    else if (p >= 40 && p <= 47) pen.background = pc_of_ansi[p - 40];
    else if (p >= 100 && p <= 107) pen.background = 8 + pc_of_ansi[p - 100];
  }
}

}  // namespace

// A quote cannot stand inside single quotes, so it closes them, adds an escaped one and opens them
// again: don't becomes 'don'\''t'.
std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

TmuxSession::TmuxSession(const std::string& shell_command, int columns, int rows) {
  // A server of the session's own, its socket in a folder nobody else
  // holds: never one another run left behind or is using.
  folder_ = (std::filesystem::temp_directory_path() / "qrv-tmux-XXXXXX").string();
  if (mkdtemp(folder_.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + folder_);
  socket_ = folder_ + "/socket";
  config_ = folder_ + "/tmux.conf";
  std::ofstream(config_) << "set -g status off\nset -g remain-on-exit on\nset -g escape-time 0\n";
  tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
       shell_quote(shell_command));
  // The pane's output, copied as tmux takes it in, after it has drawn it:
  // each copy is news of the screen.
  output_ = folder_ + "/output";
  tmux("pipe-pane " + shell_quote("cat >> " + shell_quote(output_)));
}

TmuxSession::~TmuxSession() {
  // The server has its socket in the folder, so it is stopped before the folder goes.
  tmux("kill-server");
  std::filesystem::remove_all(folder_);
}

std::string TmuxSession::tmux(const std::string& arguments) const {
  // Errors are discarded: a command that fails, or a server that is gone, gives an empty string.
  return command_output("tmux -S " + socket_ + " -f " + config_ + " " + arguments + " 2>/dev/null");
}

// With -l, text such as "Enter" is typed letter by letter and not taken as the key of that name.
void TmuxSession::type(const std::string& literal_text) const { tmux("send-keys -l " + shell_quote(literal_text)); }

void TmuxSession::press(const std::string& key_name) const { tmux("send-keys " + key_name); }

std::vector<std::string> TmuxSession::lines() const {
  auto lines = pane_lines();
  // Pads or cuts to the screen's rows, so callers can index any of them even when the capture came
  // back empty.
  lines.resize(screen_rows);
  return lines;
}

std::vector<std::string> TmuxSession::pane_lines() const { return split_lines(tmux("capture-pane -p")); }

std::vector<std::vector<PaneCell>> TmuxSession::cells() const {
  std::vector<std::vector<PaneCell>> rows;
  PaneCell pen;  // tmux carries attributes from one line to the next
  for (const std::string& line : split_lines(tmux("capture-pane -p -e -N"))) {
    std::vector<PaneCell> row;
    for (std::size_t at = 0; at < line.size();) {
      if (line[at] == '\x1b' && at + 1 < line.size() && line[at + 1] == '[') {
        const std::size_t end = line.find_first_of("ABCDEFGHJKSTfmr", at + 2);
        if (end == std::string::npos) break;
        if (line[end] == 'm') apply_sgr(line.substr(at + 2, end - at - 2), pen);
        at = end + 1;
        continue;
      }
      std::size_t length = 1;
      const auto lead = static_cast<unsigned char>(line[at]);
      // The first byte of a UTF-8 character tells its length: 0xE2, which begins the box-drawing
      // characters, means three bytes. Each character is taken as one cell.
      if (lead >= 0xF0) length = 4;
      else if (lead >= 0xE0) length = 3;
      else if (lead >= 0xC0) length = 2;
      PaneCell cell = pen;
      cell.glyph = line.substr(at, length);
      cell.on_screen = true;
      row.push_back(cell);
      at += length;
    }
    // Cells added here keep on_screen false, which tells them from spaces that were captured.
    row.resize(screen_columns);
    rows.push_back(row);
  }
  rows.resize(screen_rows, std::vector<PaneCell>(screen_columns));
  return rows;
}

PaneState TmuxSession::state() const {
  std::stringstream in(tmux("display -p '#{cursor_x} #{cursor_y} #{cursor_flag}'"));
  PaneState state;
  int visible = 0;
  in >> state.cursor_x >> state.cursor_y >> visible;
  state.cursor_visible = visible == 1;
  return state;
}

// The leading 0 makes an empty answer read as 0, where std::stoi would throw; "01234" is still
// 1234.
int TmuxSession::pane_pid() const { return std::stoi("0" + tmux("display -p '#{pane_pid}'")); }

int TmuxSession::child_pid() const {
  return std::stoi("0" + command_output("pgrep -P " + std::to_string(pane_pid()) + " | head -n 1"));
}

std::string TmuxSession::pane_tty() const {
  std::string tty = tmux("display -p '#{pane_tty}'");
  while (!tty.empty() && tty.back() == '\n') tty.pop_back();
  return tty;
}

void TmuxSession::resize(int columns, int rows) const {
  tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

bool TmuxSession::wait_for(const std::function<bool(const std::vector<std::string>&)>& ready,
                           std::chrono::milliseconds limit) const {
  const auto ready_now = [&] { return ready(lines()); };
  return await_file(output_, ready_now, limit);
}

bool TmuxSession::wait_for_text(const std::string& text, std::chrono::milliseconds limit) const {
  return wait_for(
      [&text](const std::vector<std::string>& lines) {
        // The text has to lie within one row; text that wraps onto the next is not found.
        for (const auto& line : lines)
          if (line.find(text) != std::string::npos) return true;
        return false;
      },
      limit);
}

void type_field_values(const TmuxSession& tmux, const std::string& prefix, std::size_t first) {
  for (std::size_t field = first; field <= report_field_count; ++field) {
    tmux.type(prefix + std::to_string(field));
    tmux.press("Enter");
  }
}

}  // namespace qrv::testing
