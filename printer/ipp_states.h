// What IPP says of a job and its printer (job-state, printer-state-reasons;
// read here without libcups), and what that means for the clerk: one of the
// printer messages, or nothing wrong yet. Used by cups/ alone, and kept
// here, where it and its tests need no libcups.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "printer/printer_errors.h"

namespace qrv {

enum class JobState { pending, held, processing, stopped, canceled, aborted, completed };

struct JobProgress {
  JobState state = JobState::pending;
  int sheets_completed = 0;
  std::vector<std::string> reasons;  // job-state-reasons
  bool operator==(const JobProgress&) const = default;
};

struct PrinterCondition {
  bool stopped = false;
  std::vector<std::string> reasons;  // printer-state-reasons
  int queued_jobs = -1;              // queued-job-count: its jobs not yet done; -1 where not said
  bool operator==(const PrinterCondition&) const = default;
};

// Whether the printer went on with its work between two looks at a job the
// program waits for: the job's state, sheets or reasons changed, or its
// printer's state; a job ahead of it in the queue was done with (the
// queue's count of jobs fell); or the job is printing (the printer has
// taken its first sheet) and the printer reports no fault, which through
// CUPS is all a slow printer says of its work: a printing job is never
// given up for taking long. Jobs queued behind it are none.
bool went_on(const JobProgress& job_before, const PrinterCondition& printer_before, const JobProgress& job,
             const PrinterCondition& printer);

// IPP's job-state (RFC 8011: 3 pending to 9 completed) as the state it
// names; a value IPP does not define is a job still pending.
JobState job_state_of(int ipp_job_state);

// IPP's answer to a request (create the job, send it): the destination
// missing, the server away, refused or not allowed.
PrinterCause cause_of_ipp_status(int ipp_status);

// A reason that stops printing: media empty or needed is "Out of paper";
// a jam, an open door or cover, any other error is a fault; a paused or
// off-line printer is not ready. Warnings and reports are none.
std::optional<PrinterCause> cause_of_reasons(const std::vector<std::string>& reasons);

// What the job's and printer's states say while the program waits for the
// job: nullopt while it may still print; io_error for a job that failed
// for no known reason.
std::optional<PrinterCause> cause_of_job(const JobProgress& job, const PrinterCondition& printer);

}  // namespace qrv
