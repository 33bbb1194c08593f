// What CUPS says of a destination, a job and its printer, as the clerk's
// printer messages.
#include "printer/ipp_states.h"

#include <gtest/gtest.h>

#include "tests/support/named_case.h"

namespace qrv {
namespace {

// The class of a status is not enough to choose the message: among the 0x04 codes, 0x0401, 0x0405
// and 0x0406 give three different causes, and 0x0500 differs from 0x0502 in the same way. A change
// to the mapping therefore has to treat the codes one by one.
TEST(CupsStates, IppAnswersMapToTheMessages) {
  EXPECT_EQ(cause_of_ipp_status(0x0406), PrinterCause::unavailable) << "not found";
  EXPECT_EQ(cause_of_ipp_status(0x0502), PrinterCause::unavailable) << "service unavailable";
  EXPECT_EQ(cause_of_ipp_status(0x0506), PrinterCause::unavailable) << "not accepting jobs";
  EXPECT_EQ(cause_of_ipp_status(0x0401), PrinterCause::permission_denied) << "forbidden";
  EXPECT_EQ(cause_of_ipp_status(0x0403), PrinterCause::permission_denied) << "not authorized";
  EXPECT_EQ(cause_of_ipp_status(0x0405), PrinterCause::not_ready) << "timeout";
  EXPECT_EQ(cause_of_ipp_status(0x0500), PrinterCause::io_error) << "internal error";
}

TEST(CupsStates, IppJobStatesMapToTheirNames) {
  // The last pair is a number outside the 3 to 9 that IPP defines for job states. It must read as
  // pending, a state in which the job has not ended, so that an unknown answer is not taken for a
  // completed or an aborted job.
  const std::vector<std::pair<int, JobState>> states = {
      {3, JobState::pending},  {4, JobState::held},    {5, JobState::processing}, {6, JobState::stopped},
      {7, JobState::canceled}, {8, JobState::aborted}, {9, JobState::completed},  {42, JobState::pending}};
  for (const auto& [ipp_state, state] : states) EXPECT_EQ(job_state_of(ipp_state), state) << ipp_state;
}

using Reasons = std::vector<std::string>;

// A job in `state`, with its sheets and impressions counted, its own
// reasons and message, and its printer's reasons as the job tells them.
JobProgress job_in(JobState state, int sheets = 0, Reasons reasons = {}, int impressions = 0, std::string message = {},
                   Reasons printer_reasons = {}) {
  // The designated initializers must stay in the order in which JobProgress declares its members,
  // or this does not compile. The parameters come in another order of use: the printer's reasons
  // are last, so a case that needs them spells out the ones before, as in
  // job_in(JobState::processing, 1, {}, 1, "", {"media-empty-error"}).
  return JobProgress{.state = state,
                     .sheets_completed = sheets,
                     .reasons = std::move(reasons),
                     .impressions_completed = impressions,
                     .message = std::move(message),
                     .printer_reasons = std::move(printer_reasons)};
}

// The default of -1 jobs means that the count was not said, which is different from an empty
// queue. Cases about the job's cause leave it so, since they do not turn on the queue's length.
PrinterCondition printer_in(bool stopped, Reasons reasons = {}, int queued_jobs = -1, std::string message = {}) {
  return PrinterCondition{
      .stopped = stopped, .reasons = std::move(reasons), .queued_jobs = queued_jobs, .message = std::move(message)};
}

// An empty `cause` means that there is no reason to give up on the job. It does not mean that the
// job has printed: a completed job and a pending one both give it, and the job's state has to tell
// them apart.
struct JobCase {
  const char* name;
  JobProgress job;
  PrinterCondition printer;
  std::optional<PrinterCause> cause;
};

class JobStates : public ::testing::TestWithParam<JobCase> {};

// The printer's reasons come before the plainer facts: a stopped printer with "paused" alone is
// not_ready, but "media-empty-error" beside it makes it out_of_paper, and an aborted job is
// io_error unless such a reason explains it. Severity counts as well: "media-empty-error" ends the
// wait while the job is processing, and "media-empty-warning" does not. "offline-report" is a
// cause on a stopped printer, yet none while the printer runs and the job is processing.
TEST_P(JobStates, SayWhetherTheJobCanStillPrint) {
  EXPECT_EQ(cause_of_job(GetParam().job, GetParam().printer), GetParam().cause);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Jobs, JobStates,
    ::testing::Values(
        JobCase{"completed", job_in(JobState::completed, 2), printer_in(false), std::nullopt},
        JobCase{"pending", job_in(JobState::pending), printer_in(false, {"none"}), std::nullopt},
        JobCase{"printing", job_in(JobState::processing, 1), printer_in(false, {"media-low-warning"}), std::nullopt},
        JobCase{"connecting", job_in(JobState::processing), printer_in(false, {"connecting-to-device"}), std::nullopt},
        JobCase{"queue_disabled", job_in(JobState::pending), printer_in(true, {"paused"}), PrinterCause::not_ready},
        JobCase{"media_empty", job_in(JobState::pending), printer_in(true, {"media-empty-error", "paused"}),
                PrinterCause::out_of_paper},
        JobCase{"media_needed", job_in(JobState::stopped), printer_in(true, {"media-needed"}), PrinterCause::out_of_paper},
        JobCase{"jam", job_in(JobState::pending), printer_in(true, {"media-jam-error"}), PrinterCause::fault},
        JobCase{"door_open", job_in(JobState::pending), printer_in(true, {"door-open"}), PrinterCause::fault},
        JobCase{"other_error", job_in(JobState::pending), printer_in(true, {"toner-empty-error"}), PrinterCause::fault},
        JobCase{"offline", job_in(JobState::pending), printer_in(true, {"offline-report"}), PrinterCause::not_ready},
        JobCase{"aborted", job_in(JobState::aborted, 0, {"job-aborted-by-system"}), printer_in(false),
                PrinterCause::io_error},
        JobCase{"aborted_out_of_paper", job_in(JobState::aborted), printer_in(false, {"media-empty-error"}),
                PrinterCause::out_of_paper},
        JobCase{"canceled", job_in(JobState::canceled, 0, {"job-canceled-by-user"}), printer_in(false),
                PrinterCause::io_error},
        // A fault the printer reports while the job prints on: the
        // message at once, whether the printer's state or the job says it.
        JobCase{"jammed_while_printing", job_in(JobState::processing, 1), printer_in(false, {"media-jam-error"}),
                PrinterCause::fault},
        JobCase{"paper_out_while_printing", job_in(JobState::processing, 1, {}, 1, "", {"media-empty-error"}),
                printer_in(false), PrinterCause::out_of_paper},
        JobCase{"paper_low_while_printing", job_in(JobState::processing, 1, {}, 1, "", {"media-empty-warning"}),
                printer_in(false), std::nullopt},
        JobCase{"off_line_while_printing", job_in(JobState::processing, 1), printer_in(false, {"offline-report"}),
                std::nullopt}),
    testing::case_name);
// clang-format on

// What is progress while a job waits: something the server or the printer
// reports changing, or the queue ahead of it moving; not a state that
// stays (a job printing on without a word among them), nor more jobs
// queued behind it.
struct ProgressCase {
  // Each case is two looks at the same job and printer, the earlier one first. Apart from the
  // first change of state, a case that expects progress alters a single detail between the looks,
  // so a failure points at the detail that was missed.
  const char* name;
  JobProgress job_before;
  PrinterCondition printer_before;
  JobProgress job;
  PrinterCondition printer;
  bool progress;
};

class WaitProgress : public ::testing::TestWithParam<ProgressCase> {};

// The queue's length counts in one direction only: from 5 jobs to 4 is progress, from 5 to 7 is
// not, and -1 both times says nothing. For the other details it is the change that matters, not
// whether the news is good: a jam that stays is no progress, while a jam that clears is.
TEST_P(WaitProgress, IsThePrintersWorkGoingOn) {
  const ProgressCase& c = GetParam();
  EXPECT_EQ(went_on(c.job_before, c.printer_before, c.job, c.printer), c.progress);
}

// These constants serve as the earlier look and, where nothing should differ, as the later one
// too. Changing one alters several cases at once.
const JobProgress waiting = job_in(JobState::pending);
// The cases that change one thing repeat these values by hand, such as the same message with 2
// impressions in place of 1. If a value changes here, it must change there too, or those cases
// would differ in more than they name.
const JobProgress printing = job_in(JobState::processing, 1, {"job-printing"}, 1, "Connected to printer.");
// The state and the reason both say that the job is printing, but no sheet or impression is
// counted. The cases for reaching the printer use it as well, to show that the state alone proves
// nothing.
const JobProgress not_reached = job_in(JobState::processing, 0, {"job-printing"});
const PrinterCondition five_queued = printer_in(false, {"none"}, 5);
// The count is 1 on both sides of the cases that use it, so the queue cannot account for any
// progress they report.
const PrinterCondition idle = printer_in(false, {"none"}, 1);

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Waits, WaitProgress,
    ::testing::Values(
        ProgressCase{"nothing_new", waiting, five_queued, waiting, five_queued, false},
        ProgressCase{"job_began", waiting, five_queued, printing, five_queued, true},
        ProgressCase{"queue_ahead_moved", waiting, five_queued, waiting, printer_in(false, {"none"}, 4), true},
        ProgressCase{"more_queued_behind", waiting, five_queued, waiting, printer_in(false, {"none"}, 7), false},
        ProgressCase{"count_not_said", waiting, printer_in(false, {"none"}), waiting, printer_in(false, {"none"}),
                     false},
        ProgressCase{"printing_on_without_a_word", printing, idle, printing, idle, false},
        ProgressCase{"printing_with_a_warning", printing, printer_in(false, {"media-low-warning"}, 1), printing,
                     printer_in(false, {"media-low-warning"}, 1), false},
        ProgressCase{"jammed_while_printing", printing, printer_in(false, {"media-jam-error"}, 1), printing,
                     printer_in(false, {"media-jam-error"}, 1), false},
        ProgressCase{"printer_not_reached", not_reached, idle, not_reached, idle, false},
        ProgressCase{"printer_state_changed", printing, printer_in(false, {"media-jam-error"}, 1), printing, idle,
                     true},
        ProgressCase{"job_message_changed", printing, idle,
                     job_in(JobState::processing, 1, {"job-printing"}, 1, "Print file sent."), idle, true},
        ProgressCase{"printer_message_changed", printing, idle, printing,
                     printer_in(false, {"none"}, 1, "Waiting for printer to finish."), true},
        ProgressCase{"impression_counted", printing, idle,
                     job_in(JobState::processing, 1, {"job-printing"}, 2, "Connected to printer."), idle, true},
        ProgressCase{"printers_reason_told_by_the_job", printing, idle,
                     job_in(JobState::processing, 1, {"job-printing"}, 1, "Connected to printer.",
                            {"cups-waiting-for-job-completed"}), idle, true}),
    testing::case_name);
// clang-format on

// Whether a byte of the job may have reached its printer: once a sheet or
// an impression is counted, and not before.
struct ReachCase {
  // The job alone decides here; the printer's condition is not asked for.
  const char* name;
  JobProgress job;
  bool reached;
};

class PrinterReached : public ::testing::TestWithParam<ReachCase> {};

// Either count is enough by itself: one sheet with no impressions gives true, and so does one
// impression with no sheets. The second of these is a canceled job, so a job that has ended can
// still have left something on paper.
TEST_P(PrinterReached, ByTheSheetsAndImpressionsCounted) {
  EXPECT_EQ(may_have_reached_the_printer(GetParam().job), GetParam().reached);
}

// The two false cases have both counts at zero, one pending and one processing, so a test of the
// state in place of the counts would fail on one of the four.
INSTANTIATE_TEST_SUITE_P(Jobs, PrinterReached,
                         ::testing::Values(ReachCase{"pending", job_in(JobState::pending), false},
                                           ReachCase{"connecting", not_reached, false},
                                           ReachCase{"a_sheet_counted", job_in(JobState::processing, 1), true},
                                           ReachCase{"an_impression_counted", job_in(JobState::canceled, 0, {}, 1),
                                                     true}),
                         testing::case_name);

}  // namespace
}  // namespace qrv
