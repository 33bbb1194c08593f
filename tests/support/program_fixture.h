// The built program through pipes in a working folder of its own, whose
// file "printer" is the program's printer.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/scratch.h"

namespace qrv::testing {

inline const std::string program = QRV100_BINARY;

std::size_t count_lines(const std::string& bytes);

// Input for one visible-damage report; values padded to `value_length`.
std::string one_report(const std::string& answer, std::size_t value_length = 0);

// The report's bytes with each copy's date and time blanked, to compare
// reports printed at different times.
std::string without_times(const std::string& report);

// The signals that end a run from outside, each named for its test: a
// request to terminate, and the window closed.
struct EndingSignal {
  const char* name;
  int signal_number;
};
inline const auto ending_signals = ::testing::Values(EndingSignal{"term", SIGTERM}, EndingSignal{"hangup", SIGHUP});

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  ProcessResult run(const std::string& input) const { return run_program(program, input, work); }
  // What a healthy device file gets for `input`, printed in a folder of its own.
  std::string device_file_print(const std::string& input) const;
  // The failure report at the end of the output, with its saved report.
  void expect_failure(const ProcessResult& result, const std::string& message, std::size_t report_lines = 132) const;

  std::filesystem::path work;
  std::filesystem::path printer;  // "printer" in the working folder
};

}  // namespace qrv::testing
