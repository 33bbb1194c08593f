// What CUPS says of a destination, a job and its printer, as the clerk's
// printer messages.
#include "printer/ipp_states.h"

#include <gtest/gtest.h>

namespace qrv {
namespace {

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
  const std::vector<std::pair<int, JobState>> states = {
      {3, JobState::pending},  {4, JobState::held},    {5, JobState::processing}, {6, JobState::stopped},
      {7, JobState::canceled}, {8, JobState::aborted}, {9, JobState::completed},  {42, JobState::pending}};
  for (const auto& [ipp_state, state] : states) EXPECT_EQ(job_state_of(ipp_state), state) << ipp_state;
}

struct JobCase {
  const char* name;
  JobProgress job;
  PrinterCondition printer;
  std::optional<PrinterCause> cause;
};

class JobStates : public ::testing::TestWithParam<JobCase> {};

TEST_P(JobStates, SayWhetherTheJobCanStillPrint) {
  EXPECT_EQ(cause_of_job(GetParam().job, GetParam().printer), GetParam().cause);
}

using Reasons = std::vector<std::string>;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Jobs, JobStates,
    ::testing::Values(
        JobCase{"completed", {JobState::completed, 2, {}}, {}, std::nullopt},
        JobCase{"pending", {JobState::pending, 0, {}}, {false, Reasons{"none"}}, std::nullopt},
        JobCase{"printing", {JobState::processing, 1, {}}, {false, Reasons{"media-low-warning"}}, std::nullopt},
        JobCase{"connecting", {JobState::processing, 0, {}}, {false, Reasons{"connecting-to-device"}}, std::nullopt},
        JobCase{"queue_disabled", {JobState::pending, 0, {}}, {true, Reasons{"paused"}}, PrinterCause::not_ready},
        JobCase{"media_empty", {JobState::pending, 0, {}}, {true, Reasons{"media-empty-error", "paused"}},
                PrinterCause::out_of_paper},
        JobCase{"media_needed", {JobState::stopped, 0, {}}, {true, Reasons{"media-needed"}}, PrinterCause::out_of_paper},
        JobCase{"jam", {JobState::pending, 0, {}}, {true, Reasons{"media-jam-error"}}, PrinterCause::fault},
        JobCase{"door_open", {JobState::pending, 0, {}}, {true, Reasons{"door-open"}}, PrinterCause::fault},
        JobCase{"other_error", {JobState::pending, 0, {}}, {true, Reasons{"toner-empty-error"}}, PrinterCause::fault},
        JobCase{"offline", {JobState::pending, 0, {}}, {true, Reasons{"offline-report"}}, PrinterCause::not_ready},
        JobCase{"aborted", {JobState::aborted, 0, {"job-aborted-by-system"}}, {}, PrinterCause::io_error},
        JobCase{"aborted_out_of_paper", {JobState::aborted, 0, {}}, {false, Reasons{"media-empty-error"}},
                PrinterCause::out_of_paper},
        JobCase{"canceled", {JobState::canceled, 0, {"job-canceled-by-user"}}, {}, PrinterCause::io_error}),
    [](const auto& test_case) { return std::string(test_case.param.name); });
// clang-format on

// What is progress while a job waits: its own news, the queue ahead of it
// moving, or its printing on a printer that reports no fault; not more
// jobs queued behind it, nor a wait for a printer not reached yet.
struct ProgressCase {
  const char* name;
  JobProgress job_before;
  PrinterCondition printer_before;
  JobProgress job;
  PrinterCondition printer;
  bool progress;
};

class WaitProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(WaitProgress, IsThePrintersWorkGoingOn) {
  const ProgressCase& c = GetParam();
  EXPECT_EQ(went_on(c.job_before, c.printer_before, c.job, c.printer), c.progress);
}

const JobProgress waiting{JobState::pending, 0, {}};
const JobProgress printing{JobState::processing, 1, {"job-printing"}};
const JobProgress not_reached{JobState::processing, 0, {"job-printing"}};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Waits, WaitProgress,
    ::testing::Values(
        ProgressCase{"nothing_new", waiting, {false, Reasons{"none"}, 5}, waiting, {false, Reasons{"none"}, 5}, false},
        ProgressCase{"job_began", waiting, {false, Reasons{"none"}, 5}, printing, {false, Reasons{"none"}, 5}, true},
        ProgressCase{"queue_ahead_moved", waiting, {false, Reasons{"none"}, 5}, waiting, {false, Reasons{"none"}, 4},
                     true},
        ProgressCase{"more_queued_behind", waiting, {false, Reasons{"none"}, 5}, waiting, {false, Reasons{"none"}, 7},
                     false},
        ProgressCase{"count_not_said", waiting, {false, Reasons{"none"}, -1}, waiting, {false, Reasons{"none"}, -1},
                     false},
        ProgressCase{"printing_slowly", printing, {false, Reasons{"none"}, 1}, printing, {false, Reasons{"none"}, 1},
                     true},
        ProgressCase{"printing_with_a_warning", printing, {false, Reasons{"media-low-warning"}, 1}, printing,
                     {false, Reasons{"media-low-warning"}, 1}, true},
        ProgressCase{"jammed_while_printing", printing, {false, Reasons{"media-jam-error"}, 1}, printing,
                     {false, Reasons{"media-jam-error"}, 1}, false},
        ProgressCase{"printer_not_reached", not_reached, {false, Reasons{"none"}, 1}, not_reached,
                     {false, Reasons{"none"}, 1}, false},
        ProgressCase{"printer_state_changed", printing, {false, Reasons{"media-jam-error"}, 1}, printing,
                     {false, Reasons{"none"}, 1}, true}),
    [](const auto& test_case) { return std::string(test_case.param.name); });
// clang-format on

}  // namespace
}  // namespace qrv
