// A CUPS destination: each report is a job of its own, created by the
// report's first byte, fed as the items come, and waited for until it is
// printed, every exchange with the server bounded by the printer timeout.
// A queue without a driver (a raw queue) gets the bytes a device file would
// get; one with a driver gets UTF-8 text laid out so that each copy fills
// one sheet of the paper the job prints on.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "charset/cp437_codec.h"
#include "cups/cups_connection.h"
#include "printer/ipp_states.h"
#include "printer/printer_port.h"
#include "printer/printer_wait.h"

struct _http_s;        // libcups' http_t
struct _ipp_s;         // libcups' ipp_t
struct cups_option_s;  // libcups' cups_option_t

namespace qrv {

// The note on a job that may still print: "Job queue-id may still print:
// ...".
std::string may_still_print_note(const std::string& job);

class CupsPrinter final : public PrinterPort {
 public:
  // `destination` empty: the default destination.
  CupsPrinter(std::string destination, std::chrono::seconds timeout, MonotonicClock& clock, EndRequests& end_requests);
  ~CupsPrinter() override;
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  void write(std::string_view bytes) override;
  // Hands the report over if it is not yet, then waits until it has
  // printed. A request to end the run (PrinterStopped) stops the wait and
  // leaves the job to close(), as one cut short: the report is saved, so
  // that a job that fails later loses nothing.
  void end_report() override;
  // Cancels the job of a report cut short, unless its printer may have
  // had any of it: that one is left to finish, and noted, as is one the
  // server could not be reached to cancel.
  void close() override;
  // The report's job once the server gave it a number ("queue-id"); empty
  // before.
  std::string job_name() const;
  // "Job queue-id may still print: ..." for a job close() left to print,
  // or a note that the job may have printed.
  std::string report_fate_note() const override { return fate_note_; }

 private:
  struct Job;
  // The report's document finished: the whole report is the server's to
  // print.
  void hand_over();
  // The job's job-uuid, asked on the connection that made the job and sent
  // its document, which then closes: no server started again in between
  // can have given the number to another job. Asked once the document is
  // whole, not before it, so that the report goes out a request sooner;
  // part of the wait for it to print, bounded by `deadline`.
  void learn_job_uuid(MonotonicClock::time_point deadline);
  struct ServerJobs;
  // What the server says of the job and its printer.
  struct JobView {
    JobProgress job;
    PrinterCondition printer;
  };
  void start_job();
  // A connection to the server, and the destination on it; false when the
  // server was too busy to answer.
  bool find_destination();
  // UTF-8 text for the queue's driver.
  std::string text_for_driver(std::string_view bytes);
  // The pause between two questions to the server, cut short by a request
  // to end the run, so that it acts within a second, and by the end of
  // `wait`.
  void pause_before_asking_again(std::chrono::milliseconds pause, const PrinterWait& wait) const;
  // The server's jobs not yet done, on the job's connection.
  ServerJobs unfinished_jobs();
  // Until the job has printed; throws PrinterFault when it cannot.
  void wait_until_printed();
  // The job as the server sees it now, and its printer too unless
  // `printer_known` says how it was; nothing when the server cannot be
  // reached. A server silent until `deadline` is a timeout.
  std::optional<JobView> look_at_job(const PrinterCondition* printer_known, MonotonicClock::time_point deadline);
  // Creates the report's job with `options`: its number, 0 when the server
  // refused it (cupsLastError says why).
  int create_job(int option_count, ::cups_option_s* options);
  // The requests for the job's and its printer's attributes.
  ::_ipp_s* job_request() const;
  ::_ipp_s* printer_request() const;
  void add_printer_uri(::_ipp_s* request) const;
  // A subscription to the endings of the server's jobs, on `server`, made
  // before the job and while it waits until there is one: a server that
  // keeps no history forgets a job as it ends, and the subscription's
  // events still say how it ended. None when the server will not give one.
  void subscribe_to_job_endings(CupsConnection& server);
  // Ends the subscription, on `server` or a connection of its own (which a
  // request to end the run cuts short); a server that cannot be reached
  // lets its lease end it.
  void unsubscribe(CupsConnection& server) const;
  void unsubscribe();
  // How the job ended (its state, its impressions), by the subscription's
  // events; nothing when they do not say (or there is no subscription).
  std::optional<JobProgress> ending_in_notifications(CupsConnection& server);
  // A job the server does not know: ended as its events say (cancelled
  // with its queue deleted: "Device unavailable"); with no word of how it
  // ended, an I/O error and a note that it may have printed.
  JobView judge_missing_job(CupsConnection& server);
  // A job the server would not cancel (`server`, the cancel's connection):
  // true where it had ended by then, unable to print later, with the note
  // that it may have printed where it completed or its printer may have had
  // the report; false where the server does not say so.
  bool ended_before_its_cancel(CupsConnection& server);
  [[noreturn]] void fail(PrinterCause cause);

  std::string destination_;
  std::chrono::seconds timeout_;
  MonotonicClock& clock_;
  EndRequests& end_requests_;
  const Cp437Codec& utf8_ = Cp437Codec::utf8();
  std::unique_ptr<Job> job_;
  std::string fate_note_;  // what the last report's job may yet do, or have done
};

}  // namespace qrv
