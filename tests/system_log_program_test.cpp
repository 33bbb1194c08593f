// The built program's failure report and its system log, on a log socket of
// the test's own: the clerk reads the ending first, and a log that takes
// nothing (journald busy or restarting) never keeps the run from its end.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "tests/support/named_case.h"
#include "tests/support/own_system_log.h"
#include "tests/support/program_fixture.h"
#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace qrv::testing {
namespace {

namespace fs = std::filesystem;

// The run ends with its failure report this long after it starts (the
// opening notes take about a second), the log's bound included.
constexpr auto run_bound = std::chrono::milliseconds(3000);

struct LogCase {
  const char* name;
  bool printer_fails;  // else the input ends at the second field
  bool log_full;
};

class FailureWithItsOwnLog : public ProgramTest, public ::testing::WithParamInterface<LogCase> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "a mount namespace of the test's own needs root";
    log.emplace(work / "log");
    if (const std::string why = log->why_no_namespace(); !why.empty()) GTEST_SKIP() << why;
  }
  void TearDown() override {
    log.reset();
    ProgramTest::TearDown();
  }

  std::optional<OwnSystemLog> log;
};

TEST_P(FailureWithItsOwnLog, IsShownAndTheRunEndsWithinItsBound) {
  const bool printer_fails = GetParam().printer_fails;
  if (printer_fails) fs::create_symlink("/dev/full", printer);  // out of paper
  const std::string input = printer_fails ? one_report("n") : "1\nAcme\n";
  const int filled = GetParam().log_full ? log->fill() : 0;
  if (GetParam().log_full) {
    ASSERT_GT(filled, 0);
  }
  const auto started = std::chrono::steady_clock::now();
  RunningProgram running({"/bin/sh", "-c", log->in_its_namespace("exec " + shell_quote(program))}, input,
                         work.string());
  const ProcessResult result = running.finish(std::chrono::seconds(20));
  EXPECT_LT(std::chrono::steady_clock::now() - started, run_bound);
  const std::string message = printer_fails ? "Out of paper" : "Input past end of file";
  if (printer_fails) {
    expect_failure(result, message);
  } else {
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(std::regex_search(result.output, std::regex("\r\nInput past end of file in module QRV100   at address "
                                                            "[0-9A-F]{4}:[0-9A-F]{4}\r\n$")))
        << result.output;
  }
  const std::vector<std::string> records = log->take_records();
  if (GetParam().log_full) {
    EXPECT_EQ(records.size(), static_cast<std::size_t>(filled)) << "the log that took nothing";
    return;
  }
  ASSERT_EQ(records.size(), 1u);
  const std::string shown = result.output.substr(result.output.rfind("\r\n" + message) + 2);
  std::string line = std::regex_replace(shown.substr(0, shown.size() - 2), std::regex("\r\n"), "; ");
  const std::regex record("<51>[A-Z][a-z]{2} [ 123][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} qrv100\\[" +
                          std::to_string(running.pid()) + "\\]: (.*)");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(records[0], match, record)) << records[0];
  EXPECT_EQ(match[1].str(), line) << "what the clerk read, on one line";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Logs, FailureWithItsOwnLog,
    ::testing::Values(LogCase{"printer_log_free", true, false},
                      LogCase{"printer_log_full", true, true},
                      LogCase{"input_end_log_free", false, false},
                      LogCase{"input_end_log_full", false, true}),
    case_name);
// clang-format on

}  // namespace
}  // namespace qrv::testing
