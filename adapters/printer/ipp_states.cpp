/*
 * Translates what IPP reports, as numbers and reason keywords, into the program's own job states
 * and printer causes. cause_of_job weighs a job against its printer and relies on cause_of_reasons
 * to turn either one's keywords into a single cause. Nothing is remembered between calls: went_on
 * compares two snapshots that its caller kept.
 */
#include "printer/ipp_states.h"

#include <string_view>

namespace qrv {

namespace {

// IPP status codes (RFC 8011 and CUPS), so that the mapping needs no libcups.
constexpr int ipp_forbidden = 0x0401;
constexpr int ipp_not_authenticated = 0x0402;
constexpr int ipp_not_authorized = 0x0403;
constexpr int ipp_not_possible = 0x0404;
constexpr int ipp_timeout = 0x0405;
constexpr int ipp_not_found = 0x0406;
constexpr int ipp_gone = 0x0407;
constexpr int ipp_service_unavailable = 0x0502;
constexpr int ipp_not_accepting_jobs = 0x0506;
constexpr int ipp_cups_authentication_canceled = 0x1000;

// IPP's job states (RFC 8011, 5.3.7).
constexpr int ipp_job_held = 4;
constexpr int ipp_job_processing = 5;
constexpr int ipp_job_stopped = 6;
constexpr int ipp_job_canceled = 7;
constexpr int ipp_job_aborted = 8;
constexpr int ipp_job_completed = 9;

bool ends_with_any(std::string_view reason, std::initializer_list<std::string_view> suffixes) {
  for (const auto suffix : suffixes)
    if (reason.ends_with(suffix)) return true;
  return false;
}

}  // namespace

JobState job_state_of(int ipp_job_state) {
  switch (ipp_job_state) {
    case ipp_job_held: return JobState::held;
    case ipp_job_processing: return JobState::processing;
    case ipp_job_stopped: return JobState::stopped;
    case ipp_job_canceled: return JobState::canceled;
    case ipp_job_aborted: return JobState::aborted;
    case ipp_job_completed: return JobState::completed;
    default: return JobState::pending;
  }
}

// For failed requests only: a successful status such as 0 would also reach the default and come
// back as io_error.
PrinterCause cause_of_ipp_status(int ipp_status) {
  switch (ipp_status) {
    case ipp_not_found:
    case ipp_gone:
    case ipp_service_unavailable:
    case ipp_not_accepting_jobs:
    case ipp_not_possible: return PrinterCause::unavailable;
    case ipp_forbidden:
    case ipp_not_authenticated:
    case ipp_not_authorized:
    case ipp_cups_authentication_canceled: return PrinterCause::permission_denied;
    case ipp_timeout: return PrinterCause::not_ready;
    default: return PrinterCause::io_error;
  }
}

std::optional<PrinterCause> cause_of_reasons(const std::vector<std::string>& reasons) {
  std::optional<PrinterCause> found;
  for (const std::string_view reason : reasons) {
    // The suffix marks a reason that does not stop printing, so "media-empty-warning" is passed
    // over; "offline-report" still counts and gives not_ready.
    if (ends_with_any(reason, {"-warning", "-report"}) && !reason.starts_with("offline")) continue;
    // Missing paper outranks the other causes, so it ends the search even after a fault was found.
    if (reason.starts_with("media-empty") || reason.starts_with("media-needed")) return PrinterCause::out_of_paper;
    // A fault replaces a not_ready found earlier, and not_ready never replaces a fault: "paused"
    // with "door-open" is a fault in either order.
    if (reason.starts_with("media-jam") || reason.starts_with("door-open") || reason.starts_with("cover-open") ||
        reason.ends_with("-error"))
      found = PrinterCause::fault;
    else if (!found && (reason == "paused" || reason.starts_with("offline") || reason.starts_with("shutdown")))
      found = PrinterCause::not_ready;
  }
  return found;
}

std::optional<PrinterCause> cause_of_job(const JobProgress& job, const PrinterCondition& printer) {
  switch (job.state) {
    case JobState::completed: return std::nullopt;
    case JobState::canceled:
    case JobState::aborted:
      // The printer's reasons are asked before the job's own; io_error remains when neither
      // explains the failure.
      if (auto cause = cause_of_reasons(printer.reasons)) return cause;
      return cause_of_reasons(job.reasons).value_or(PrinterCause::io_error);
    case JobState::stopped:
    case JobState::pending:
    case JobState::held:
    case JobState::processing: break;
  }
  if (job.state == JobState::processing)
    for (const auto* reasons : {&job.printer_reasons, &printer.reasons}) {
      // A cause that does not stop the printer is not returned here; the job then counts as still
      // printing unless the printer itself is stopped.
      const std::optional<PrinterCause> reported = cause_of_reasons(*reasons);
      if (reported && failure_of(*reported).stops_the_printer) return reported;
    }
  // A pending or held job on a running printer is merely waiting. Once the job or the printer has
  // stopped there is always a cause, not_ready if the printer's reasons give none.
  if (job.state != JobState::stopped && !printer.stopped) return std::nullopt;
  return cause_of_reasons(printer.reasons).value_or(PrinterCause::not_ready);
}

}  // namespace qrv

namespace qrv {

bool went_on(const JobProgress& job_before, const PrinterCondition& printer_before, const JobProgress& job,
             const PrinterCondition& printer) {
  // The queue's count is left out of this comparison, since a rise only means more jobs were
  // queued.
  if (job != job_before || printer.stopped != printer_before.stopped || printer.reasons != printer_before.reasons ||
      printer.message != printer_before.message)
    return true;
  // A count of -1 is unknown, not a fall: 3 then 2 is progress, 3 then -1 is not.
  return printer.queued_jobs >= 0 && printer.queued_jobs < printer_before.queued_jobs;
}

bool may_have_reached_the_printer(const JobProgress& job) {
  return job.sheets_completed > 0 || job.impressions_completed > 0;
}

}  // namespace qrv
