// What CUPS says of a destination, a job and its printer, as the clerk's
// printer messages.
#include "printer/ipp_states.h"

#include <gtest/gtest.h>

namespace qrv {
namespace {

// The cause does not follow from the code's class: 0x0406 and 0x0502 both give unavailable, while
// 0x0405 and 0x0406, side by side, give different causes.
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
  // The last pair, 42, is no IPP job state. It reads as pending, so an unknown number is not taken
  // for the end of a job.
  for (const auto& [ipp_state, state] : states) EXPECT_EQ(job_state_of(ipp_state), state) << ipp_state;
}

// One row pairs what is known of the job (its state, a number and its reasons) with the printer's
// condition (a flag and its reasons), since the answer depends on both.
struct JobCase {
  const char* name;
  JobProgress job;
  // An empty {} gives no printer reasons, so the cause must come from the job alone, as in the
  // aborted and canceled rows.
  PrinterCondition printer;
  // Empty means nothing stands in the way: the job is completed or may still print.
  std::optional<PrinterCause> cause;
};

class JobStates : public ::testing::TestWithParam<JobCase> {};

// The printer's reasons refine the answer. With "media-empty-error" beside "paused" the cause is
// out_of_paper, not the not_ready that "paused" alone gives. An aborted job takes its cause from
// them even when the flag is false, while a warning such as "media-low-warning" leaves a
// processing job without a cause.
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

}  // namespace
}  // namespace qrv
