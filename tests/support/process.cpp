/*
 * Starts a child with its standard input and output on pipes, feeds it the whole input, then
 * collects its output until end of file or a deadline and reaps it. The constructor starts and
 * feeds; finish() reads, closes the pipe and waits for the child, so it is called once for each
 * program. The destructor calls it only if nobody has, and the two run functions do it all in one
 * expression.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace qrv::testing {

RunningProgram::RunningProgram(const std::vector<std::string>& command, const std::string& input,
                               const std::string& working_directory) {
  int to_child[2];
  int from_child[2];
  // The child's spare pipe ends close at exec, while the copies dup2 makes stay open. Otherwise
  // the child would hold the writing end of its own input and never see it end.
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // The whole input fits in the pipe, so it is written before the child runs.
  fcntl(to_child[1], F_SETPIPE_SZ, static_cast<int>(std::max<std::size_t>(input.size() + 1, 65536)));
  std::vector<char*> arguments;
  for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
  // execv finds the end of the arguments by this null. The pointers lead into `command`, which
  // outlives their use.
  arguments.push_back(nullptr);
  child_ = fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    if (chdir(working_directory.c_str()) != 0) _exit(126);
    execv(arguments[0], arguments.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent. Status 127 means the
    // exec failed, 126 above that the folder could not be entered.
    _exit(127);
  }
  close(to_child[0]);
  // While the parent kept this writing end, its reads in finish() would never reach end of file.
  close(from_child[1]);
  // A child that exits without reading its input then makes write fail, which ends the loop below,
  // instead of killing the test. The setting holds for the whole test process.
  signal(SIGPIPE, SIG_IGN);
  std::size_t sent = 0;
  while (sent < input.size()) {
    const ssize_t written = write(to_child[1], input.data() + sent, input.size() - sent);
    if (written <= 0) break;
    sent += static_cast<std::size_t>(written);
  }
  close(to_child[1]);
  output_ = from_child[0];
}

RunningProgram::~RunningProgram() {
  // With a limit of 0 the child is killed at once and reaped.
  if (output_ >= 0) finish(std::chrono::seconds(0));
}

ProcessResult RunningProgram::finish(std::chrono::seconds limit) {
  ProcessResult result;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{output_, POLLIN, 0};
    // The test for no time left also keeps a negative timeout, which means no limit, away from
    // poll.
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) == 0) {
      kill(child_, SIGKILL);
      break;
    }
    char buffer[4096];
    const ssize_t count = read(output_, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(count));
  }
  close(output_);
  output_ = -1;
  int status = 0;
  // Reaps the child whichever way the loop ended. One killed at the deadline gives SIGKILL as
  // `signal` and leaves `exit_status` at -1.
  waitpid(child_, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

ProcessResult run_program(const std::string& binary, const std::string& input, const std::string& working_directory,
                          std::chrono::seconds limit) {
  return RunningProgram({binary}, input, working_directory).finish(limit);
}

ProcessResult run_shell(const std::string& command, const std::string& input, const std::string& working_directory,
                        std::chrono::seconds limit) {
  return RunningProgram({"/bin/sh", "-c", command}, input, working_directory).finish(limit);
}

}  // namespace qrv::testing
