#include "cups/cups_job_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <thread>

#include "cups/cups_printer.h"
#include "printer/printer_errors.h"

namespace qrv {

namespace {

// A packet holds a report's item and more.
constexpr std::size_t largest_message = 64 * 1024;
constexpr auto poll_step = std::chrono::milliseconds(100);
// A child at work says so every second; one silent for the printer's
// timeout is as a printer that made no progress.
constexpr auto working_interval = std::chrono::seconds(1);
// How long the child has to stop once the run is asked to end (libcups
// does not cut every wait short: a lookup of a destination goes on asking
// a server that hangs), and to cancel its job (its own bound is 700 ms):
// the run ends within a second of the signal.
constexpr auto stop_allowed = std::chrono::milliseconds(500);
constexpr auto close_allowed = std::chrono::milliseconds(900);

bool send_message(int socket, char kind, std::string_view text = {}) {
  std::string message(1, kind);
  message.append(text.substr(0, largest_message - 1));
  ssize_t sent;
  do sent = send(socket, message.data(), message.size(), MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(message.size());
}

// One message, waiting at most `wait_ms` (-1: without end). A message is
// never empty: an empty packet is the other end closed.
enum class Received { message, nothing_yet, closed };
Received receive_message(int socket, std::string& message, int wait_ms) {
  pollfd ready{socket, POLLIN, 0};
  int polled;
  do polled = poll(&ready, 1, wait_ms);
  while (polled < 0 && errno == EINTR);
  if (polled <= 0) return Received::nothing_yet;
  // The packet's length first, so that `message` is sized to it: a buffer
  // of the largest message, freed, would stay with the allocator for the
  // rest of the run (most answers are a byte or two).
  ssize_t got;
  do got = recv(socket, nullptr, 0, MSG_PEEK | MSG_TRUNC);
  while (got < 0 && errno == EINTR);
  if (got <= 0) return Received::closed;
  message.resize(static_cast<std::size_t>(got));
  do got = recv(socket, message.data(), message.size(), 0);
  while (got < 0 && errno == EINTR);
  if (got <= 0) return Received::closed;
  message.resize(static_cast<std::size_t>(got));
  return Received::message;
}

// The child's requests to end: the program's word, read from the socket while
// the printer waits; which is also when the child tells the program that it
// is still at work.
class RequestsFromTheProgram final : public EndRequests {
 public:
  explicit RequestsFromTheProgram(int socket) : socket_(socket) {}
  void hold() override {}
  void release() override {}
  bool request_held() override {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_word_ >= working_interval && send_message(socket_, job_messages::working)) last_word_ = now;
    if (!requested_) {
      std::string message;
      // Only a request to end can come while the child works on another.
      if (receive_message(socket_, message, 0) == Received::message) requested_ = true;
    }
    return requested_;
  }
  void note_request() { requested_ = true; }

 private:
  int socket_;
  bool requested_ = false;
  std::chrono::steady_clock::time_point last_word_ = std::chrono::steady_clock::now();
};

// The child's whole life: requests served until the report is done with.
[[noreturn]] void serve_the_program(int socket, const std::string& destination, std::chrono::seconds timeout,
                                    MonotonicClock& clock) {
  RequestsFromTheProgram end_requests(socket);
  CupsPrinter printer(destination, timeout, clock, end_requests);
  std::string message;
  std::string job;
  for (;;) {
    if (receive_message(socket, message, -1) != Received::message) {
      printer.close();  // the program gone: nothing of its report may print twice
      _exit(0);
    }
    const char kind = message[0];
    if (kind == job_messages::end_requested) {
      end_requests.note_request();
      continue;
    }
    try {
      if (kind == job_messages::bytes) {
        printer.write(std::string_view(message).substr(1));
      } else if (kind == job_messages::end_report) {
        printer.end_report();
      } else {
        printer.close();
      }
      if (job.empty() && !printer.job_name().empty()) send_message(socket, job_messages::job, job = printer.job_name());
      if (kind == job_messages::close) send_message(socket, job_messages::note, printer.report_fate_note());
      send_message(socket, job_messages::done);
      if (kind != job_messages::bytes) _exit(0);  // the report done with
    } catch (const PrinterFault& fault) {
      send_message(socket, job_messages::note, printer.report_fate_note());
      send_message(socket, job_messages::fault, std::string(1, failure_of(fault.cause).wire_byte));
    } catch (const PrinterStopped&) {
      send_message(socket, job_messages::stopped);
    }
  }
}

// The program's own child: its requests served with a CupsPrinter.
CupsJobProcess::ChildWork serving_with_a_printer(std::string destination, std::chrono::seconds timeout,
                                                 MonotonicClock& clock) {
  return [destination = std::move(destination), timeout, &clock](int socket) {
    serve_the_program(socket, destination, timeout, clock);
  };
}

// What the child inherits of the program and must not keep: the terminal's
// signals and handlers (which would restore the program's terminal), its
// files (the terminal among them) and its blocked signals.
void leave_the_program(int socket) {
  struct sigaction plain = {};
  plain.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) sigaction(signal_number, &plain, nullptr);
  plain.sa_handler = SIG_IGN;
  for (const int ignored : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGWINCH})
    sigaction(ignored, &plain, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // The socket kept above the standard files (one of which it may be, when
  // the program was started with one closed), then moved to 3.
  const int kept = fcntl(socket, F_DUPFD, 3);
  const int nothing = open("/dev/null", O_RDWR);
  for (const int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(nothing, standard);
  dup2(kept, 3);
  close_range(4, ~0U, 0);
}

}  // namespace

CupsJobProcess::CupsJobProcess(std::string destination, std::chrono::seconds timeout, MonotonicClock& clock,
                               EndRequests& end_requests)
    : CupsJobProcess(serving_with_a_printer(std::move(destination), timeout, clock), timeout, clock, end_requests) {}

void CupsJobProcess::start_child() {
  note_.clear();
  unsent_.clear();
  job_.clear();
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) throw PrinterFault{PrinterCause::io_error};
  const pid_t program = getpid();
  child_ = fork();
  if (child_ == 0) {
    // Killed with the program, whatever ends it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != program) _exit(1);
    leave_the_program(ends[1]);
    child_work_(3);
    _exit(0);
  }
  ::close(ends[1]);
  if (child_ < 0) {
    ::close(ends[0]);
    throw PrinterFault{PrinterCause::io_error};
  }
  socket_ = ends[0];
}

void CupsJobProcess::ask(char request, std::string_view bytes) {
  if (!send_message(socket_, request, bytes)) child_lost(PrinterCause::io_error);
  std::optional<MonotonicClock::time_point> end_passed_on;
  auto last_word = clock_.now();
  std::string message;
  for (;;) {
    if (!end_passed_on && end_requests_.request_held() && send_message(socket_, job_messages::end_requested))
      end_passed_on = clock_.now();
    if (end_passed_on && clock_.now() - *end_passed_on >= stop_allowed) {
      child_stopped();
    }
    const Received received = receive_message(socket_, message, static_cast<int>(poll_step.count()));
    if (received == Received::closed) child_lost(PrinterCause::io_error);
    if (received == Received::nothing_yet) {
      if (clock_.now() - last_word >= timeout_) child_lost(PrinterCause::not_ready);
      continue;
    }
    last_word = clock_.now();
    const std::string_view text = std::string_view(message).substr(1);
    switch (message[0]) {
      case job_messages::working: break;
      case job_messages::job: job_ = text; break;
      case job_messages::note: note_ = text; break;
      case job_messages::done: return;
      case job_messages::stopped: throw PrinterStopped{};
      case job_messages::fault: throw PrinterFault{cause_of_fault(text)};
      default: child_lost(PrinterCause::io_error);
    }
  }
}

PrinterCause CupsJobProcess::cause_of_fault(std::string_view text) {
  const std::optional<PrinterCause> cause = text.size() == 1 ? cause_of_wire_byte(text[0]) : std::nullopt;
  if (!cause) child_lost(PrinterCause::io_error);
  return *cause;
}

void CupsJobProcess::give_up_on_child() {
  reap(std::chrono::milliseconds(0));
  if (!job_.empty()) note_ = may_still_print_note(job_);
}

void CupsJobProcess::child_lost(PrinterCause cause) {
  give_up_on_child();
  throw PrinterFault{cause};
}

void CupsJobProcess::child_stopped() {
  give_up_on_child();
  throw PrinterStopped{};
}

void CupsJobProcess::reap(std::chrono::milliseconds limit) {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  if (child_ < 0) return;
  const auto deadline = clock_.now() + limit;
  while (waitpid(child_, nullptr, WNOHANG) == 0) {
    if (clock_.now() >= deadline) {
      kill(child_, SIGKILL);
      while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {}
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  child_ = -1;
}

void CupsJobProcess::write(std::string_view bytes) {
  if (child_ < 0) {
    start_child();
    send(bytes);
    return;
  }
  if (end_requests_.request_held()) throw PrinterStopped{};
  unsent_ += bytes;
}

void CupsJobProcess::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::string_view part = bytes.substr(0, largest_message - 1);
    ask(job_messages::bytes, part);
    bytes.remove_prefix(part.size());
  }
}

void CupsJobProcess::end_report() {
  if (child_ < 0) return;
  send(unsent_);
  unsent_.clear();
  ask(job_messages::end_report);
  reap(close_allowed);
}

void CupsJobProcess::close() {
  if (child_ < 0) return;
  // The cancel goes out whatever else is asked meanwhile (a request to end
  // the run is why it goes out): the child bounds it, and a child that has
  // not answered in time is given up, its job named.
  bool answered = false;
  if (send_message(socket_, job_messages::close)) {
    std::string message;
    for (const auto deadline = clock_.now() + close_allowed; clock_.now() < deadline && !answered;) {
      const Received received = receive_message(socket_, message, static_cast<int>(poll_step.count()));
      if (received == Received::closed) break;
      if (received != Received::message) continue;
      if (message[0] == job_messages::note) note_ = message.substr(1);
      answered = message[0] == job_messages::done;
    }
  }
  if (answered) reap(std::chrono::milliseconds(100));
  else give_up_on_child();
}

}  // namespace qrv
