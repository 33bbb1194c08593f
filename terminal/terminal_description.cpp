#include "terminal/terminal_description.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "signals/run_signals.h"

namespace qrv {

namespace {

// Reading an entry takes a few milliseconds; past this, it is not coming.
constexpr std::chrono::milliseconds reading_limit{1000};

// The terminal whose line speed the padding is reckoned for.
int terminal_line() { return isatty(STDOUT_FILENO) == 1 ? STDOUT_FILENO : STDIN_FILENO; }

}  // namespace

// Read in a child process, which hands the answer back through a pipe: the
// heap and stack that loading libtinfo and its entry take stay there, and
// the program's memory is what it was.
TerminalDescriptionReading::TerminalDescriptionReading(const char* term) : term_(term) {
  if (term_ == nullptr || *term_ == '\0') return;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  child_ = fork();
  if (child_ == 0) {
    const std::string answer = read_terminal_description(term_, terminal_line()).serialized();
    std::size_t written = 0;
    while (written < answer.size()) {
      const ssize_t put = write(ends[1], answer.data() + written, answer.size() - written);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) _exit(1);
      written += static_cast<std::size_t>(put);
    }
    _exit(0);
  }
  close(ends[1]);
  if (child_ < 0) close(ends[0]);
  else answer_ = ends[0];
}

TerminalDescriptionReading::~TerminalDescriptionReading() {
  if (child_ < 0) return;
  close(answer_);
  kill(child_, SIGKILL);  // its answer no longer wanted, and it may be stuck
  while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {}
}

TerminalDescription TerminalDescriptionReading::take() {
  if (term_ == nullptr || *term_ == '\0') return TerminalDescription{};
  if (child_ < 0) return read_terminal_description(term_, terminal_line());  // no child: read here
  // An entry that cannot be read in time (a FIFO, a hung network folder)
  // is no description: the screens go out as plain text. A signal (the
  // break key among them) ends the wait, so that it acts at once.
  const auto deadline = std::chrono::steady_clock::now() + reading_limit;
  std::string answer;
  bool whole = false;
  while (!whole) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd waits[] = {{answer_, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
    const int ready = poll(waits, signal_wake_fd() >= 0 ? 2 : 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (waits[0].revents & (POLLIN | POLLHUP)) == 0) break;
    char chunk[16384];
    const ssize_t got = read(answer_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    answer.append(chunk, static_cast<std::size_t>(got));
    whole = got == 0;
  }
  close(answer_);
  if (!whole) kill(child_, SIGKILL);
  while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {}
  child_ = -1;
  term_ = nullptr;
  auto description = whole ? TerminalDescription::parse(answer) : std::nullopt;
  return description ? std::move(*description) : TerminalDescription{};
}

}  // namespace qrv
