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
  int sheets_completed = 0;          // job-media-sheets-completed
  std::vector<std::string> reasons;  // job-state-reasons
  int impressions_completed = 0;     // job-impressions-completed
  std::string message;               // job-printer-state-message
  // job-printer-state-reasons: its printer's, as the server tells them with
  // the job's own
  std::vector<std::string> printer_reasons;
  bool operator==(const JobProgress&) const = default;
};

struct PrinterCondition {
  bool stopped = false;
  std::vector<std::string> reasons;  // printer-state-reasons
  int queued_jobs = -1;              // queued-job-count: its jobs not yet done; -1 where not said
  std::string message;               // printer-state-message
  bool operator==(const PrinterCondition&) const = default;
};

// Whether the printer went on with its work between two looks at a job the
// program waits for: something the server or the printer reports changed
// (the job's state, reasons, message, sheets or impressions; its printer's
// state, reasons or message), or a job ahead of it in the queue was done
// with (the queue's count of jobs fell). A state that stays is none, a job
// printing on without a word included; so are jobs queued behind it.
bool went_on(const JobProgress& job_before, const PrinterCondition& printer_before, const JobProgress& job,
             const PrinterCondition& printer);

// Whether any byte of the job may have reached its printer: a sheet or an
// impression counted, which CUPS's backends report once they are connected
// to the printer, before its first byte (a raw job counts its sheet then),
// and its filters as they make each page.
bool may_have_reached_the_printer(const JobProgress& job);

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
// for no known reason. A failure that stops the printer (a fault, paper
// out), reported while the job prints, is the message at once, though the
// job may go on once it is cleared.
std::optional<PrinterCause> cause_of_job(const JobProgress& job, const PrinterCondition& printer);

}  // namespace qrv
