// A CUPS destination printed through a short-lived process of its own.
// Each report's job is the work of a child forked at the report's first
// byte: it loads libcups, does the whole exchange with the server (a
// CupsPrinter) and ends with the report. The program itself never maps
// libcups and what it loads (TLS, Kerberos, p11-kit...), so it is as light
// once it has printed as at its menu, and the child costs what lp costs,
// and only while a job is in flight.
//
// The child never outlives the program (the kernel kills it with the program),
// writes nothing to the terminal, and takes no signal of the terminal's: a
// request to end the run reaches it from the program, and acts within a
// second as it would in the program. Every wait on it is bounded.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "device_interfaces/end_requests.h"
#include "device_interfaces/monotonic_clock.h"
#include "printer/printer_errors.h"
#include "printer/printer_port.h"

namespace qrv {

// The messages between the program and the child, each one packet whose
// first byte says what it is.
namespace job_messages {
// From the program: the report's bytes, its end, close (cancel what is not
// finished), and a request to end the run.
inline constexpr char bytes = 'B';
inline constexpr char end_report = 'F';
inline constexpr char close = 'C';
inline constexpr char end_requested = 'E';
// From the child: the job it started ("queue-id"), the note after a
// failure, and one answer a request: done, stopped, or a fault and its
// cause.
inline constexpr char job = 'J';
inline constexpr char note = 'N';
inline constexpr char working = 'W';  // still at it: the printer's waits go on
inline constexpr char done = 'D';
inline constexpr char stopped = 'S';
inline constexpr char fault = 'P';  // a PrinterFault, then its failure's wire byte (printer_failures)
}  // namespace job_messages

class CupsJobProcess final : public PrinterPort {
 public:
  // `destination` empty: the default destination.
  CupsJobProcess(std::string destination, std::chrono::seconds timeout, MonotonicClock& clock,
                 EndRequests& end_requests);
  // What the child does with its end of the socket, in place of serving
  // the program with a CupsPrinter: a test's child answers as it likes.
  using ChildWork = std::function<void(int socket)>;
  CupsJobProcess(ChildWork child_work, std::chrono::seconds timeout, MonotonicClock& clock, EndRequests& end_requests)
      : child_work_(std::move(child_work)), timeout_(timeout), clock_(clock), end_requests_(end_requests) {}
  ~CupsJobProcess() override { close(); }
  CupsJobProcess(const CupsJobProcess&) = delete;
  CupsJobProcess& operator=(const CupsJobProcess&) = delete;

  // The first item starts the job, and is answered: a printer that cannot
  // take the report is known at once. The rest wait here until the
  // report's end, when they go to the child in one piece: the server holds
  // a document until it is whole anyway, and one message instead of one an
  // item spares a round trip to the child for each.
  void write(std::string_view bytes) override;
  void end_report() override;
  void close() override;
  std::string report_fate_note() const override { return note_; }

 private:
  void start_child();
  // The bytes to the child, answered a message at a time.
  void send(std::string_view bytes);
  // Sends the child one request and waits for its answer, passing a
  // request to end the run on to it; throws as the child's printer threw.
  void ask(char request, std::string_view bytes = {});
  // The cause of the fault the child answered, one failure's wire byte.
  // Any other answer is not the child's own: it is given up as lost, and
  // the printer's outcome is unknown.
  PrinterCause cause_of_fault(std::string_view text);
  // The child given up: killed, and a note on the job it had started,
  // which may still print.
  void give_up_on_child();
  // The child gone before it answered (an I/O error), or silent for the
  // timeout (not ready): given up, the fault thrown.
  [[noreturn]] void child_lost(PrinterCause cause);
  // The child not stopped in time once the run is asked to end: given up,
  // and the printer stopped.
  [[noreturn]] void child_stopped();
  // Waits for the child to end, and kills it past `limit`.
  void reap(std::chrono::milliseconds limit);

  ChildWork child_work_;
  std::chrono::seconds timeout_;
  MonotonicClock& clock_;
  EndRequests& end_requests_;
  pid_t child_ = -1;
  int socket_ = -1;     // to the child, one message a request or answer
  std::string job_;     // "queue-id" of the job the child started
  std::string unsent_;  // the report's bytes after its first item
  std::string note_;    // the child's note after a failure
};

}  // namespace qrv
