// Runs the built program with piped standard input and output.
#pragma once

#include <chrono>
#include <string>

namespace qrv::testing {

struct ProcessResult {
  int exit_status = -1;  // -1 when killed by a signal or the time limit
  std::string output;
};

ProcessResult run_program(const std::string& binary, const std::string& input,
                          const std::string& working_directory,
                          std::chrono::seconds limit = std::chrono::seconds(60));

}  // namespace qrv::testing
