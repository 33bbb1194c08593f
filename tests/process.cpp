/*
 * Runs a program with its standard input and output on pipes and returns what it wrote and how it
 * ended. One poll loop both feeds the input and collects the output, so that neither side waits
 * for the other to finish first. The loop ends when the output closes or the time limit passes,
 * and in the latter case the child is killed. The child is then waited for, so no zombie remains.
 */
#include "tests/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace qrv::testing {

ProcessResult run_program(const std::string& binary, const std::string& input,
                          const std::string& working_directory, std::chrono::seconds limit) {
  int to_child[2];
  int from_child[2];
  // Close-on-exec leaves the program only its two duplicated ends. If it also held the write end
  // of its own input, it would never see that input end.
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    if (chdir(working_directory.c_str()) != 0) _exit(126);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The child's ends must be closed here, or its output would never reach end of file.
  close(to_child[0]);
  close(from_child[1]);
  // Writing to a child that has gone then fails with EPIPE instead of killing the tests. Set after
  // the fork, because an ignored signal would stay ignored in the program.
  signal(SIGPIPE, SIG_IGN);

  ProcessResult result;
  std::size_t sent = 0;
  int input_fd = to_child[1];
  // Closed at once, since the loop closes the input only after a write.
  if (input.empty()) {
    close(input_fd);
    input_fd = -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pollfd fds[2] = {{from_child[0], POLLIN, 0}, {input_fd, POLLOUT, 0}};
    const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          deadline - std::chrono::steady_clock::now())
                                          .count());
    if (left <= 0) {
      kill(child, SIGKILL);
      break;
    }
    if (poll(fds, input_fd >= 0 ? 2 : 1, left) < 0 && errno != EINTR) break;
    if (input_fd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t written = write(input_fd, input.data() + sent, input.size() - sent);
      if (written > 0) sent += static_cast<std::size_t>(written);
      if (written < 0 || sent == input.size()) {
        close(input_fd);
        input_fd = -1;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buffer[4096];
      const ssize_t count = read(from_child[0], buffer, sizeof buffer);
      if (count <= 0) break;
      result.output.append(buffer, static_cast<std::size_t>(count));
    }
  }
  if (input_fd >= 0) close(input_fd);
  close(from_child[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  return result;
}

}  // namespace qrv::testing
