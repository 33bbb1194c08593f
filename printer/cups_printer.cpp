#include "printer/cups_printer.h"

#include <algorithm>
#include <thread>

#include "printer/cups_connection.h"
#include "printer/cups_library.h"
#include "printer/cups_paper.h"
#include "printer/printer_errors.h"

namespace qrv {

namespace {

// How often a job's state is asked for while it prints: a connection of
// its own each time, so that a waiting job holds no connection.
constexpr auto poll_interval = std::chrono::seconds(1);
// The longest a cancel may take after a failure.
constexpr auto cancel_limit = std::chrono::seconds(5);

// libcups' objects, freed as libcups frees them.
struct DestinationDeleter {
  void operator()(cups_dest_t* dest) const { cups().cupsFreeDests(1, dest); }
};
using Destination = std::unique_ptr<cups_dest_t, DestinationDeleter>;

struct RequestDeleter {
  void operator()(ipp_t* ipp) const { cups().ippDelete(ipp); }
};
using Response = std::unique_ptr<ipp_t, RequestDeleter>;

// A queue without a driver passes the bytes on unchanged.
bool is_raw_queue(const cups_dest_t& dest) {
  const char* model = cups().cupsGetOption("printer-make-and-model", dest.num_options, dest.options);
  return model == nullptr || std::string_view(model) == "Local Raw Printer";
}

std::vector<std::string> strings_of(ipp_t* response, const char* name) {
  std::vector<std::string> values;
  if (ipp_attribute_t* attribute = cups().ippFindAttribute(response, name, IPP_TAG_KEYWORD))
    for (int i = 0; i < cups().ippGetCount(attribute); ++i)
      values.emplace_back(cups().ippGetString(attribute, i, nullptr));
  return values;
}

JobState job_state_of(int state) {
  switch (state) {
    case IPP_JSTATE_HELD: return JobState::held;
    case IPP_JSTATE_PROCESSING: return JobState::processing;
    case IPP_JSTATE_STOPPED: return JobState::stopped;
    case IPP_JSTATE_CANCELED: return JobState::canceled;
    case IPP_JSTATE_ABORTED: return JobState::aborted;
    case IPP_JSTATE_COMPLETED: return JobState::completed;
    default: return JobState::pending;
  }
}

// What a server answers that is there but busy: at its limit of clients
// (the connection closed at once), or of jobs.
bool server_busy(ipp_status_t status) {
  return status == IPP_STATUS_ERROR_BUSY || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ||
         status == IPP_STATUS_ERROR_INTERNAL;
}

// A job's options, freed as libcups frees them.
struct JobOptions {
  JobOptions() = default;
  JobOptions(const JobOptions&) = delete;
  JobOptions& operator=(const JobOptions&) = delete;
  ~JobOptions() { cups().cupsFreeOptions(count, options); }
  int count = 0;
  cups_option_t* options = nullptr;
};

}  // namespace

// The job of the report being printed, sent on a connection of its own.
struct CupsPrinter::Job {
  Job(std::chrono::seconds timeout, MonotonicClock& clock, EndRequests& end_requests)
      : server(timeout, clock, end_requests) {}
  CupsConnection server;
  Destination dest;
  int id = 0;
  bool raw = true;
  bool sent = false;           // any byte of the document
  std::string held_line_ends;  // for a queue with a driver
};

CupsPrinter::CupsPrinter(std::string destination, std::chrono::seconds timeout, MonotonicClock& clock,
                         EndRequests& end_requests)
    : destination_(std::move(destination)), timeout_(timeout), clock_(clock), end_requests_(end_requests) {}

CupsPrinter::~CupsPrinter() { close(); }

void CupsPrinter::fail(PrinterCause cause) {
  close();
  throw PrinterFault{cause};
}

void CupsPrinter::start_job() {
  uncancelled_job_.clear();
  if (cups_library() == nullptr) fail(PrinterCause::unavailable);  // no libcups on this machine
  // A queue that wants a password is not the clerk's to answer: libcups
  // would ask on the terminal. Without one the request is refused at once.
  cups().cupsSetPasswordCB2(
      [](const char*, http_t*, const char*, const char*, void*) -> const char* { return nullptr; }, nullptr);
  // A server at its limit of clients, or too busy for another job now, is
  // a printer not ready yet: asked again until the timeout.
  PrinterWait busy(timeout_, clock_, end_requests_);
  while (!find_destination()) {
    busy.check();
    pause_before_asking_again();
  }
  CupsConnection& server = job_->server;
  http_t* http = server.http();
  cups_dest_t* dest = job_->dest.get();
  job_->raw = is_raw_queue(*dest);
  JobOptions options;
  if (!job_->raw)
    options.count = server.run([&] { return add_page_options(http, dest, options.count, &options.options); });
  for (;;) {
    job_->id = server.run(
        [&] { return cups().cupsCreateJob(http, dest->name, "Damage report", options.count, options.options); });
    if (job_->id != 0 || !server_busy(cups().cupsLastError())) break;
    busy.check();
    pause_before_asking_again();
  }
  if (job_->id == 0) fail(cause_of_ipp_status(cups().cupsLastError()));
  const char* format = job_->raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_TEXT;
  if (server.run([&] { return cups().cupsStartDocument(http, dest->name, job_->id, "damage-report", format, 1); }) !=
      HTTP_STATUS_CONTINUE)
    fail(cause_of_ipp_status(cups().cupsLastError()));
}

bool CupsPrinter::find_destination() {
  job_ = std::make_unique<Job>(timeout_, clock_, end_requests_);
  CupsConnection& server = job_->server;
  if (!server.open()) fail(PrinterCause::unavailable);  // no server to reach
  job_->dest.reset(server.run([&] {
    return cups().cupsGetNamedDest(server.http(), destination_.empty() ? nullptr : destination_.c_str(), nullptr);
  }));
  if (job_->dest) return true;
  if (server_busy(cups().cupsLastError())) return false;
  fail(PrinterCause::unavailable);  // no such destination, or no default
}

void CupsPrinter::write(std::string_view bytes) {
  if (!job_) start_job();
  if (end_requests_.waiting()) throw PrinterStopped{};
  std::string text = job_->raw ? std::string(bytes) : text_for_driver(bytes);
  if (text.empty()) return;
  CupsConnection& server = job_->server;
  if (server.run([&] { return cups().cupsWriteRequestData(server.http(), text.data(), text.size()); }) !=
      HTTP_STATUS_CONTINUE)
    fail(job_->sent ? PrinterCause::io_error : cause_of_ipp_status(cups().cupsLastError()));
  job_->sent = true;
}

std::string CupsPrinter::text_for_driver(std::string_view bytes) {
  std::string text = job_->held_line_ends + utf8_.to_outside(bytes);
  // The line ends the report ends with would start a sheet of nothing: they
  // wait until more text follows them.
  const auto last_text = text.find_last_not_of("\r\n");
  const std::size_t held_from = last_text == std::string::npos ? 0 : last_text + 1;
  job_->held_line_ends = text.substr(held_from);
  text.resize(held_from);
  return text;
}

void CupsPrinter::end_report() {
  if (!job_) return;
  CupsConnection& server = job_->server;
  const ipp_status_t status = server.run([&] { return cups().cupsFinishDocument(server.http(), job_->dest->name); });
  if (status > IPP_STATUS_OK_CONFLICTING) fail(cause_of_ipp_status(status));
  server.close();  // the job is the server's now: no connection is held while it prints
  try {
    wait_until_printed();
  } catch (const PrinterStopped&) {
    // the whole report is with CUPS, which prints it
  }
  job_.reset();
}

void CupsPrinter::pause_before_asking_again() const {
  constexpr auto step = std::chrono::milliseconds(100);
  for (auto paused = std::chrono::milliseconds(0); paused < poll_interval && !end_requests_.waiting(); paused += step)
    std::this_thread::sleep_for(step);
}

void CupsPrinter::wait_until_printed() {
  PrinterWait wait(timeout_, clock_, end_requests_);
  std::optional<JobView> seen;
  for (;;) {
    if (const std::optional<JobView> view = look_at_job()) {
      if (view->job.state == JobState::completed) return;
      if (const auto cause = cause_of_job(view->job, view->printer)) fail(*cause);
      if (view != seen) wait.progressed();
      seen = view;
    }
    wait.check();
    pause_before_asking_again();
  }
}

std::optional<CupsPrinter::JobView> CupsPrinter::look_at_job() {
  CupsConnection server(timeout_, clock_, end_requests_);
  if (!server.open()) return std::nullopt;  // the server away, restarting perhaps: no news
  JobView view;
  const Response job = server.run([&] { return Response(cups().cupsDoRequest(server.http(), job_request(), "/")); });
  // A server that keeps no job history forgets a job as soon as it has
  // printed: accepted whole and then gone, with no failure seen, it printed.
  if (cups().cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
    view.job.state = JobState::completed;
    return view;
  }
  if (!job || cups().cupsLastError() > IPP_STATUS_OK_CONFLICTING) fail(PrinterCause::io_error);
  view.job.state = job_state_of(cups().ippGetInteger(cups().ippFindAttribute(job.get(), "job-state", IPP_TAG_ENUM), 0));
  if (ipp_attribute_t* sheets = cups().ippFindAttribute(job.get(), "job-media-sheets-completed", IPP_TAG_INTEGER))
    view.job.sheets_completed = cups().ippGetInteger(sheets, 0);
  view.job.reasons = strings_of(job.get(), "job-state-reasons");
  if (view.job.state == JobState::completed) return view;
  const Response printer =
      server.run([&] { return Response(cups().cupsDoRequest(server.http(), printer_request(), "/")); });
  if (!printer || cups().cupsLastError() > IPP_STATUS_OK_CONFLICTING) fail(PrinterCause::io_error);
  view.printer.stopped = cups().ippGetInteger(cups().ippFindAttribute(printer.get(), "printer-state", IPP_TAG_ENUM),
                                              0) == IPP_PSTATE_STOPPED;
  view.printer.reasons = strings_of(printer.get(), "printer-state-reasons");
  return view;
}

ipp_t* CupsPrinter::job_request() const {
  ipp_t* request = cups().ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  char uri[HTTP_MAX_URI];
  cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", job_->id);
  cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
  return request;
}

ipp_t* CupsPrinter::printer_request() const {
  ipp_t* request = cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  char uri[HTTP_MAX_URI];
  cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                          job_->dest->name);
  cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  return request;
}

void CupsPrinter::close() {
  if (!job_) return;
  // A job cut short, or one that cannot print: cancelled, so that the saved
  // report is the one copy and nothing prints twice. The job's connection
  // may be in the middle of its document, so the cancel has its own, which
  // a request to end the run does not stop: it is why the cancel goes out.
  const std::unique_ptr<Job> job = std::move(job_);
  if (job->id == 0) return;
  job->server.close();
  CupsConnection server(std::min(timeout_, cancel_limit), clock_, end_requests_,
                        CupsConnection::EndRequestsAre::ignored);
  bool cancelled = false;
  try {
    cancelled = server.open() && server.run([&] {
      return cups().cupsCancelJob2(server.http(), job->dest->name, job->id, 0);
    }) == IPP_STATUS_OK;
  } catch (const PrinterFault&) {
    // the server silent: the job stays as it is
  }
  if (!cancelled) uncancelled_job_ = std::string(job->dest->name) + "-" + std::to_string(job->id);
}

std::string CupsPrinter::report_fate_note() const {
  if (uncancelled_job_.empty()) return {};
  return "Job " + uncancelled_job_ + " may still print: check the queue before printing the saved report";
}

}  // namespace qrv
