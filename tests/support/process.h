// Runs the built program with piped standard input and output.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace qrv::testing {

struct ProcessResult {
  int exit_status = -1;  // -1 when killed by a signal or the time limit
  int signal = 0;        // the signal that killed it
  std::string output;
};

// A program started with `input` on its standard input (written whole at
// once, then closed) and its standard output read when it is finished.
class RunningProgram {
 public:
  RunningProgram(const std::vector<std::string>& command, const std::string& input,
                 const std::string& working_directory);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t pid() const { return child_; }
  // Its output and how it ended; killed after `limit`.
  ProcessResult finish(std::chrono::seconds limit = std::chrono::seconds(60));

 private:
  pid_t child_ = -1;
  int output_ = -1;
};

ProcessResult run_program(const std::string& binary, const std::string& input, const std::string& working_directory,
                          std::chrono::seconds limit = std::chrono::seconds(60));
// `command` run by sh.
ProcessResult run_shell(const std::string& command, const std::string& input, const std::string& working_directory,
                        std::chrono::seconds limit = std::chrono::seconds(60));

}  // namespace qrv::testing
