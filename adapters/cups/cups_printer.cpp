#include "cups/cups_printer.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "cups/cups_connection.h"
#include "cups/cups_library.h"
#include "cups/cups_paper.h"
#include "printer/printer_errors.h"

namespace qrv {

namespace {

// How often a job's state is asked for while it prints: a connection of
// its own each time, so that a waiting job holds no connection. Three
// quick questions come soon after the job is the server's (after 20, 40
// and 100 ms), so that a printer that takes the job at once is known to
// have it within a tenth of a second; then one a second. Its printer's
// state (a stopped queue, paper out) is asked every third second, which
// keeps docks that wait for their jobs from asking the server more than
// they used to, their subscriptions included.
constexpr std::chrono::milliseconds quick_looks[] = {std::chrono::milliseconds(20), std::chrono::milliseconds(20),
                                                     std::chrono::milliseconds(60)};
constexpr auto poll_interval = std::chrono::milliseconds(1000);
constexpr auto printer_look_interval = std::chrono::milliseconds(3000);
// The longest a cancel, or the end of a subscription, may take as a whole:
// after a signal the run ends within a second, and after a failure the
// clerk waits no longer than the timeout and this. A server that does not
// answer a cancel in time leaves the job named in a note.
constexpr auto cancel_limit = std::chrono::milliseconds(700);
// How long the server keeps the subscription to its jobs' endings if the
// program cannot cancel it (killed, say).
constexpr auto subscription_lease = std::chrono::seconds(3600);

// libcups' objects, freed as libcups frees them.
struct DestinationDeleter {
  void operator()(cups_dest_t* dest) const { cups().cupsFreeDests(1, dest); }
};
using Destination = std::unique_ptr<cups_dest_t, DestinationDeleter>;

struct RequestDeleter {
  void operator()(ipp_t* ipp) const { cups().ippDelete(ipp); }
};
using Response = std::unique_ptr<ipp_t, RequestDeleter>;

// `request` sent on `server` (to `resource`), and its answer: null where
// none came. The request is freed whether or not it went out.
Response answer_to(CupsConnection& server, ipp_t* request, const char* resource = "/") {
  Response unsent(request);
  return server.run([&] { return Response(cups().cupsDoRequest(server.http(), unsent.release(), resource)); });
}

// A queue without a driver passes the bytes on unchanged.
bool is_raw_queue(const cups_dest_t& dest) {
  const char* model = cups().cupsGetOption("printer-make-and-model", dest.num_options, dest.options);
  return model == nullptr || std::string_view(model) == "Local Raw Printer";
}

// Each value of the attributes `name` in `response`, as `value_of` reads
// them: one an event or a job, in their order.
template <typename Value, typename ValueOf>
std::vector<Value> each_of(ipp_t* response, const char* name, ipp_tag_t tag, ValueOf value_of) {
  std::vector<Value> values;
  for (ipp_attribute_t* found = cups().ippFindAttribute(response, name, tag); found != nullptr;
       found = cups().ippFindNextAttribute(response, name, tag))
    values.push_back(value_of(found));
  return values;
}

int integer_value(ipp_attribute_t* attribute) { return cups().ippGetInteger(attribute, 0); }

std::string text_value(ipp_attribute_t* attribute) {
  const char* value = cups().ippGetString(attribute, 0, nullptr);
  return value == nullptr ? std::string() : value;
}

std::vector<std::string> strings_of(ipp_t* response, const char* name) {
  std::vector<std::string> values;
  if (ipp_attribute_t* attribute = cups().ippFindAttribute(response, name, IPP_TAG_KEYWORD))
    for (int i = 0; i < cups().ippGetCount(attribute); ++i)
      values.emplace_back(cups().ippGetString(attribute, i, nullptr));
  return values;
}

// What a server answers that is there but busy: at its limit of clients
// (the connection closed at once), or too busy for the request now.
bool server_busy(ipp_status_t status) {
  return status == IPP_STATUS_ERROR_BUSY || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ||
         status == IPP_STATUS_ERROR_INTERNAL;
}

// What Create-Job is answered when the server holds as many active jobs as
// it takes (MaxJobs, MaxJobsPerPrinter, MaxJobsPerUser: "Too many active
// jobs", in the client's language), a queue that does not accept jobs
// being answered otherwise: a job ends, and there is room.
bool server_busy_for_a_job(ipp_status_t status) {
  return server_busy(status) || status == IPP_STATUS_ERROR_NOT_POSSIBLE;
}

// A text attribute's value, empty where it is absent.
std::string string_of(ipp_t* response, const char* name, ipp_tag_t tag) {
  ipp_attribute_t* attribute = cups().ippFindAttribute(response, name, tag);
  return attribute == nullptr ? std::string() : text_value(attribute);
}

// An integer attribute's value, 0 where it is absent.
int integer_of(ipp_t* response, const char* name, ipp_tag_t tag) {
  ipp_attribute_t* attribute = cups().ippFindAttribute(response, name, tag);
  return attribute == nullptr ? 0 : integer_value(attribute);
}

// 128 bits from the kernel's random source, in hexadecimal.
std::string random_part() {
  unsigned char bits[16];
  for (std::size_t got = 0; got < sizeof bits;) {
    const ssize_t read = getrandom(bits + got, sizeof bits - got, 0);
    if (read < 0 && errno != EINTR) throw PrinterFault{PrinterCause::io_error};
    if (read > 0) got += static_cast<std::size_t>(read);
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char bit : bits) text += {digits[bit >> 4], digits[bit & 15]};
  return text;
}

// A name for each report's job that no other job has, on this server or
// another: the server's job numbers start again when it loses its jobs
// (killed before it wrote them down), its events name a job by its number
// and its name alone, and docks in containers share a host name, a process
// number and a count of reports. The random part is what no other dock
// can give; the rest says to an admin whose job it is.
std::string unique_job_name() {
  static int reports = 0;
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  return "Damage report " + std::string(host) + "-" + std::to_string(getpid()) + "-" + std::to_string(++reports) + "-" +
         random_part();
}

// A request about the server as a whole (its subscriptions, its jobs), by
// the user libcups names.
ipp_t* server_request(ipp_op_t operation) {
  ipp_t* request = cups().ippNewRequest(operation);
  // The server's, not a queue's: a subscription that outlives a queue
  // deleted with the job in it, whose ending it then reports.
  cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
  cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
  return request;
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

// The note on a job that ended after its printer may have had the report.
std::string ended_after_its_printer_note(const std::string& job) {
  return "Job " + job +
         " ended after its printer may have had the report: it may have printed; check the printer before printing "
         "the saved report";
}

}  // namespace

// What the server's unfinished jobs show, each in the same order: whether
// the server is going on with them while it has no room for another.
struct CupsPrinter::ServerJobs {
  std::vector<int> ids;
  std::vector<int> states;
  std::vector<int> impressions;
  std::vector<std::string> messages;
  bool operator==(const ServerJobs&) const = default;
};

// The job of the report being printed, sent on a connection of its own.
struct CupsPrinter::Job {
  Job(std::chrono::seconds timeout, MonotonicClock& clock, EndRequests& end_requests)
      : server(timeout, clock, end_requests) {}
  CupsConnection server;
  Destination dest;
  int id = 0;
  // What only this job has: the name the program gave it and the server's
  // job-uuid for it (empty where the server gives none).
  std::string name = unique_job_name();
  std::string uuid;
  bool raw = true;
  bool sent = false;           // any byte of the document
  std::string held_line_ends;  // for a queue with a driver
  // The subscription to the server's job endings (0: none to be had),
  // which outlives a job the server forgets as it ends.
  int subscription = 0;
  bool gone = false;         // the server no longer has the job: nothing to cancel
  bool handed_over = false;  // the document finished: the whole report is the server's
  // Any byte of it may have reached the printer: a job cancelled now may
  // have printed part of the report, and one still printing may finish it.
  bool reached_printer = false;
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
  fate_note_.clear();
  if (cups_library() == nullptr) fail(PrinterCause::unavailable);  // no libcups on this machine
  // A queue that wants a password is not the clerk's to answer: libcups
  // would ask on the terminal. Without one the request is refused at once.
  cups().cupsSetPasswordCB2(
      [](const char*, http_t*, const char*, const char*, void*) -> const char* { return nullptr; }, nullptr);
  // A server at its limit of clients or of jobs, or too busy for another
  // job now, is a printer not ready yet: asked again until the timeout.
  PrinterWait busy(timeout_, clock_, end_requests_);
  busy.end_by(clock_.now() + whole_wait_in_timeouts * timeout_);
  while (!find_destination()) {
    busy.check();
    pause_before_asking_again(poll_interval, busy);
  }
  CupsConnection& server = job_->server;
  http_t* http = server.http();
  cups_dest_t* dest = job_->dest.get();
  job_->raw = is_raw_queue(*dest);
  subscribe_to_job_endings(server);
  JobOptions options;
  if (!job_->raw)
    options.count = server.run([&] { return add_page_options(http, dest, options.count, &options.options); });
  // A server without room for the job waits on its other jobs: their news
  // is progress, and the wait a timeout without it.
  std::optional<ServerJobs> jobs_seen;
  for (;;) {
    job_->id = create_job(options.count, options.options);
    if (job_->id != 0 || !server_busy_for_a_job(cups().cupsLastError())) break;
    const ServerJobs jobs = unfinished_jobs();
    if (jobs != jobs_seen) busy.progressed();
    jobs_seen = jobs;
    busy.check();
    pause_before_asking_again(poll_interval, busy);
  }
  if (job_->id == 0) fail(cause_of_ipp_status(cups().cupsLastError()));
  const char* format = job_->raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_TEXT;
  if (server.run([&] { return cups().cupsStartDocument(http, dest->name, job_->id, "damage-report", format, 1); }) !=
      HTTP_STATUS_CONTINUE)
    fail(cause_of_ipp_status(cups().cupsLastError()));
}

CupsPrinter::ServerJobs CupsPrinter::unfinished_jobs() {
  ipp_t* request = server_request(IPP_OP_GET_JOBS);
  cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
  static const char* const wanted[] = {"job-id", "job-state", "job-impressions-completed", "job-printer-state-message"};
  cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                       static_cast<int>(std::size(wanted)), nullptr, wanted);
  const Response response = answer_to(job_->server, request);
  ServerJobs jobs;
  if (!response) return jobs;
  ipp_t* answer = response.get();
  jobs.ids = each_of<int>(answer, "job-id", IPP_TAG_INTEGER, integer_value);
  jobs.states = each_of<int>(answer, "job-state", IPP_TAG_ENUM, integer_value);
  jobs.impressions = each_of<int>(answer, "job-impressions-completed", IPP_TAG_INTEGER, integer_value);
  jobs.messages = each_of<std::string>(answer, "job-printer-state-message", IPP_TAG_TEXT, text_value);
  return jobs;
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
  if (end_requests_.request_held()) throw PrinterStopped{};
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

void CupsPrinter::hand_over() {
  if (!job_ || job_->handed_over) return;
  CupsConnection& server = job_->server;
  const std::string queue = std::string("/printers/") + job_->dest->name;
  const Response answer = server.run([&] { return Response(cups().cupsGetResponse(server.http(), queue.c_str())); });
  const ipp_status_t status = cups().cupsLastError();
  // A busy server's answer may never come once the last byte is in (the
  // connection lost): the report may be the server's whole all the same,
  // so the job's state, asked on connections of their own, says whether
  // it prints.
  const bool answer_lost = !answer && server_busy(status);
  if (!answer_lost && status > IPP_STATUS_OK_CONFLICTING) fail(cause_of_ipp_status(status));
  job_->handed_over = true;
}

void CupsPrinter::learn_job_uuid(MonotonicClock::time_point deadline) {
  CupsConnection& server = job_->server;
  server.give_up_at(deadline);
  const Response job = answer_to(server, job_request());
  job_->uuid = string_of(job.get(), "job-uuid", IPP_TAG_URI);
  server.close();  // the job is the server's now: no connection is held while it prints
}

void CupsPrinter::end_report() {
  if (!job_) return;
  hand_over();
  // A request to end the run (PrinterStopped) leaves the job to close().
  wait_until_printed();
  unsubscribe();
  job_.reset();
}

void CupsPrinter::pause_before_asking_again(std::chrono::milliseconds pause, const PrinterWait& wait) const {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wait.deadline() - clock_.now());
  pause = std::clamp(left, std::chrono::milliseconds(0), pause);
  constexpr auto step = std::chrono::milliseconds(100);
  for (auto paused = std::chrono::milliseconds(0); paused < pause && !end_requests_.request_held(); paused += step)
    std::this_thread::sleep_for(std::min(step, pause - paused));
}

void CupsPrinter::wait_until_printed() {
  PrinterWait wait(timeout_, clock_, end_requests_);
  wait.end_by(clock_.now() + whole_wait_in_timeouts * timeout_);
  learn_job_uuid(wait.deadline());
  std::optional<JobView> seen;
  std::optional<MonotonicClock::time_point> printer_asked;
  const PrinterCondition not_asked_yet;
  bool printer_seen = false;
  for (std::size_t look = 0;; ++look) {
    pause_before_asking_again(look < std::size(quick_looks) ? quick_looks[look] : poll_interval, wait);
    // Often enough that a queue moving is seen within the timeout.
    const auto printer_interval =
        std::min<std::chrono::milliseconds>(printer_look_interval, std::chrono::milliseconds(timeout_) / 2);
    const bool ask_printer =
        look >= std::size(quick_looks) && (!printer_asked || clock_.now() - *printer_asked >= printer_interval);
    if (ask_printer) printer_asked = clock_.now();
    const PrinterCondition* printer_known = ask_printer ? nullptr : seen ? &seen->printer : &not_asked_yet;
    if (const std::optional<JobView> view = look_at_job(printer_known, wait.deadline())) {
      if (view->job.state == JobState::completed) return;
      if (may_have_reached_the_printer(view->job)) job_->reached_printer = true;
      if (const auto cause = cause_of_job(view->job, view->printer)) fail(*cause);
      // The printer's first answer is no news: its state is compared from
      // then on.
      const PrinterCondition& printer_before = printer_seen ? seen->printer : view->printer;
      if (!seen || went_on(seen->job, printer_before, view->job, view->printer)) wait.progressed();
      printer_seen = printer_seen || ask_printer;
      seen = view;
    }
    wait.check();
  }
}

std::optional<CupsPrinter::JobView> CupsPrinter::look_at_job(const PrinterCondition* printer_known,
                                                             MonotonicClock::time_point deadline) {
  CupsConnection server(timeout_, clock_, end_requests_);
  server.give_up_at(deadline);
  if (!server.open()) return std::nullopt;  // the server away, restarting perhaps: no news
  // A server that had no subscription to give when the job was made (at
  // its limit of them) may have one now: asked before the job, so that a
  // job still there when it is had will be told of as it ends, even by a
  // server that then forgets it.
  if (job_->subscription == 0) subscribe_to_job_endings(server);
  JobView view;
  const Response job = answer_to(server, job_request());
  if (cups().cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return judge_missing_job(server);
  // A server that dies while it answers, or is too busy to, has no news.
  if (!job || server_busy(cups().cupsLastError())) return std::nullopt;
  if (cups().cupsLastError() > IPP_STATUS_OK_CONFLICTING) fail(PrinterCause::io_error);
  // The number given again to another job: the server lost this one. The
  // job is known by what only it has, its job-uuid and its name.
  const std::string name = string_of(job.get(), "job-name", IPP_TAG_NAME);
  if ((!job_->uuid.empty() && string_of(job.get(), "job-uuid", IPP_TAG_URI) != job_->uuid) ||
      (!name.empty() && name != job_->name))
    return judge_missing_job(server);
  view.job.state = job_state_of(integer_of(job.get(), "job-state", IPP_TAG_ENUM));
  view.job.sheets_completed = integer_of(job.get(), "job-media-sheets-completed", IPP_TAG_INTEGER);
  view.job.impressions_completed = integer_of(job.get(), "job-impressions-completed", IPP_TAG_INTEGER);
  view.job.reasons = strings_of(job.get(), "job-state-reasons");
  view.job.message = string_of(job.get(), "job-printer-state-message", IPP_TAG_TEXT);
  view.job.printer_reasons = strings_of(job.get(), "job-printer-state-reasons");
  if (view.job.state == JobState::completed) return view;
  // A job that ended unprinted will not print later; its printer says why
  // (a queue deleted, paper out), so it is asked now.
  const bool ended = view.job.state == JobState::canceled || view.job.state == JobState::aborted;
  if (ended) job_->gone = true;
  if (may_have_reached_the_printer(view.job)) job_->reached_printer = true;
  if (printer_known != nullptr && !ended) {
    view.printer = *printer_known;
    return view;
  }
  const Response printer = answer_to(server, printer_request());
  if (cups().cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
    job_->gone = true;  // the queue deleted, and its jobs purged with it
    fail(PrinterCause::unavailable);
  }
  if (!printer || server_busy(cups().cupsLastError())) return std::nullopt;
  if (cups().cupsLastError() > IPP_STATUS_OK_CONFLICTING) fail(PrinterCause::io_error);
  view.printer.stopped = integer_of(printer.get(), "printer-state", IPP_TAG_ENUM) == IPP_PSTATE_STOPPED;
  view.printer.reasons = strings_of(printer.get(), "printer-state-reasons");
  view.printer.message = string_of(printer.get(), "printer-state-message", IPP_TAG_TEXT);
  if (ipp_attribute_t* queued = cups().ippFindAttribute(printer.get(), "queued-job-count", IPP_TAG_INTEGER))
    view.printer.queued_jobs = cups().ippGetInteger(queued, 0);
  return view;
}

void CupsPrinter::subscribe_to_job_endings(CupsConnection& server) {
  ipp_t* request = server_request(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS);
  cups().ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr, "ippget");
  cups().ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events", nullptr, "job-completed");
  cups().ippAddInteger(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration",
                       static_cast<int>(subscription_lease.count()));
  const Response response = answer_to(server, request);
  // A server at its limit of subscriptions, or without them, prints all
  // the same: only a job it forgets is then in doubt.
  ipp_attribute_t* id = cups().cupsLastError() <= IPP_STATUS_OK_CONFLICTING
                            ? cups().ippFindAttribute(response.get(), "notify-subscription-id", IPP_TAG_INTEGER)
                            : nullptr;
  job_->subscription = id == nullptr ? 0 : cups().ippGetInteger(id, 0);
}

void CupsPrinter::unsubscribe(CupsConnection& server) const {
  if (job_->subscription == 0) return;
  ipp_t* request = server_request(IPP_OP_CANCEL_SUBSCRIPTION);
  cups().ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", job_->subscription);
  answer_to(server, request);
}

void CupsPrinter::unsubscribe() {
  CupsConnection server(timeout_, clock_, end_requests_);
  server.give_up_at(clock_.now() + cancel_limit);
  try {
    if (server.open()) unsubscribe(server);
  } catch (const PrinterFault&) {
    // the server silent: the lease ends the subscription
  }
}

std::optional<JobProgress> CupsPrinter::ending_in_notifications(CupsConnection& server) {
  if (job_->subscription == 0) return std::nullopt;
  ipp_t* request = server_request(IPP_OP_GET_NOTIFICATIONS);
  cups().ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids", job_->subscription);
  cups().ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers", 1);
  const Response response = answer_to(server, request);
  if (!response || cups().cupsLastError() > IPP_STATUS_OK_CONFLICTING) return std::nullopt;
  // One event a job that ended: its id, its name, its state and its
  // impressions, in the same order. The job is known by its number and its
  // name together, a name no other job has (a server started again
  // numbers its subscriptions anew, and another client's may have this
  // one's id).
  ipp_t* events = response.get();
  const auto jobs = each_of<int>(events, "notify-job-id", IPP_TAG_INTEGER, integer_value);
  const auto states = each_of<int>(events, "job-state", IPP_TAG_ENUM, integer_value);
  const auto names = each_of<std::string>(events, "job-name", IPP_TAG_NAME, text_value);
  const auto impressions = each_of<int>(events, "job-impressions-completed", IPP_TAG_INTEGER, integer_value);
  for (std::size_t event = 0; event < jobs.size() && event < states.size() && event < names.size(); ++event)
    if (jobs[event] == job_->id && names[event] == job_->name) {
      JobProgress ending;
      ending.state = job_state_of(states[event]);
      if (event < impressions.size()) ending.impressions_completed = impressions[event];
      return ending;
    }
  return std::nullopt;
}

CupsPrinter::JobView CupsPrinter::judge_missing_job(CupsConnection& server) {
  // A server that keeps no job history forgets a job as it ends: how it
  // ended is in the subscription's events.
  const std::optional<JobProgress> ended = ending_in_notifications(server);
  JobView view;
  if (ended) view.job = *ended;
  if (ended && ended->state == JobState::completed) return view;
  job_->gone = true;  // not the server's any more: it will not print later
  if (!ended) {
    // A server that lost the job may have lost the subscription too, and
    // given its id to another client's: left alone, to its lease.
    job_->subscription = 0;
    // No word of how it ended: a server started again before it wrote the
    // job down forgets it, while the printer may be taking it all the same.
    fate_note_ = "Job " + job_name() +
                 " is gone from the server without a word of how it ended: it may have printed; check the printer "
                 "before printing the saved report";
    fail(PrinterCause::io_error);
  }
  if (may_have_reached_the_printer(view.job)) job_->reached_printer = true;
  // Cancelled or aborted; with its queue deleted, the printer is gone.
  const Response printer = answer_to(server, printer_request());
  if (cups().cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) fail(PrinterCause::unavailable);
  return view;
}

void CupsPrinter::add_printer_uri(ipp_t* request) const {
  char uri[HTTP_MAX_URI];
  cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                          job_->dest->name);
  cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
}

int CupsPrinter::create_job(int option_count, cups_option_t* options) {
  // Asked of the queue itself: libcups' cupsCreateJob would first ask the
  // server twice more for the destination this job already has.
  ipp_t* request = cups().ippNewRequest(IPP_OP_CREATE_JOB);
  add_printer_uri(request);
  cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
  cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, job_->name.c_str());
  cups().cupsEncodeOptions2(request, option_count, options, IPP_TAG_OPERATION);
  cups().cupsEncodeOptions2(request, option_count, options, IPP_TAG_JOB);
  const std::string queue = std::string("/printers/") + job_->dest->name;
  CupsConnection& server = job_->server;
  const Response created = answer_to(server, request, queue.c_str());
  ipp_attribute_t* id = cups().cupsLastError() <= IPP_STATUS_OK_CONFLICTING
                            ? cups().ippFindAttribute(created.get(), "job-id", IPP_TAG_INTEGER)
                            : nullptr;
  return id == nullptr ? 0 : cups().ippGetInteger(id, 0);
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
  add_printer_uri(request);
  return request;
}

void CupsPrinter::close() {
  if (!job_) return;
  // A job cut short, or one that cannot print: cancelled, so that the saved
  // report is the one copy and nothing prints twice. One whose printer may
  // have had any of it is not cut off half-way: it is left to finish, and
  // named, as is one the server could not be reached to cancel; so is one
  // that ended after its printer may have had some of it. The job's
  // connection may be in the middle of its document, so the cancel has its
  // own, which a request to end the run does not stop: it is why the
  // cancel goes out.
  job_->server.close();
  if (job_->gone && job_->reached_printer && fate_note_.empty()) fate_note_ = ended_after_its_printer_note(job_name());
  const bool active = job_->id != 0 && !job_->gone;
  const bool to_cancel = active && !job_->reached_printer;
  bool cancelled = false;
  if (to_cancel || job_->subscription != 0) {
    CupsConnection server(timeout_, clock_, end_requests_, CupsConnection::EndRequestsAre::ignored);
    server.give_up_at(clock_.now() + cancel_limit);
    try {
      if (server.open()) {
        if (to_cancel) {
          const ipp_status_t status =
              server.run([&] { return cups().cupsCancelJob2(server.http(), job_->dest->name, job_->id, 0); });
          // A job the server no longer has cannot print later either; one it
          // will not cancel may have ended since it was last looked at.
          cancelled = status == IPP_STATUS_OK || status == IPP_STATUS_ERROR_NOT_FOUND ||
                      (status == IPP_STATUS_ERROR_NOT_POSSIBLE && ended_before_its_cancel(server));
        }
        unsubscribe(server);
      }
    } catch (const PrinterFault&) {
      // the server silent: the job stays as it is, the lease ends the
      // subscription
    }
  }
  if (active && !cancelled) fate_note_ = may_still_print_note(job_name());
  job_.reset();
}

bool CupsPrinter::ended_before_its_cancel(CupsConnection& server) {
  const Response job = answer_to(server, job_request());
  if (!job || cups().cupsLastError() > IPP_STATUS_OK_CONFLICTING) return false;
  // The job's number given again by a server that lost the job is not it.
  if (string_of(job.get(), "job-name", IPP_TAG_NAME) != job_->name) return false;
  JobProgress ending;
  ending.state = job_state_of(integer_of(job.get(), "job-state", IPP_TAG_ENUM));
  ending.sheets_completed = integer_of(job.get(), "job-media-sheets-completed", IPP_TAG_INTEGER);
  ending.impressions_completed = integer_of(job.get(), "job-impressions-completed", IPP_TAG_INTEGER);
  const bool ended =
      ending.state == JobState::completed || ending.state == JobState::canceled || ending.state == JobState::aborted;
  if (!ended) return false;
  job_->gone = true;
  if (ending.state == JobState::completed || may_have_reached_the_printer(ending))
    fate_note_ = ended_after_its_printer_note(job_name());
  return true;
}

std::string CupsPrinter::job_name() const {
  if (!job_ || job_->id == 0) return {};
  return std::string(job_->dest->name) + "-" + std::to_string(job_->id);
}

std::string may_still_print_note(const std::string& job) {
  return "Job " + job + " may still print: check the queue before printing the saved report";
}

}  // namespace qrv
