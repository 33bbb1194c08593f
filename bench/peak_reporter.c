/* Starts a program as a traced child of this small process, and tells the
   bench on the file REPORT when it forked it, and the child's process id
   ("started NANOSECONDS PID", CLOCK_MONOTONIC); then, as each process of
   the program ends (the program and every process it forks), that
   process's peak resident memory ("peak PID KIB"); and last the program's
   wait status ("ended STATUS"). Exits as the program did.

   The peak is VmHWM, read from /proc when the process stops on its way out,
   while its memory is still its own: exact however short the process
   lived. (wait4's ru_maxrss is not: the kernel adds to it the memory of
   the process that exec'd the child, and reads the counters it takes it
   from without summing them, tens of KiB low here.) Only forks and ends
   stop a process, and each signal it is sent, which is passed on at once.
   Usage: peak_reporter REPORT PROGRAM [ARGUMENT...] */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long peak_kib(pid_t pid) {
  char path[64];
  char line[256];
  long peak = -1;
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* status = fopen(path, "r");
  if (!status) return -1;
  while (fgets(line, sizeof line, status))
    if (strncmp(line, "VmHWM:", 6) == 0) peak = strtol(line + 6, NULL, 10);
  fclose(status);
  return peak;
}

// Whether `pid`, a process that stopped on SIGSTOP, is a new child of a
// traced process, which starts so; the program's own first stop is awaited
// before the loop.
static pid_t seen[4096];
static size_t seen_count;
static int first_stop(pid_t pid) {
  for (size_t index = 0; index < seen_count; ++index)
    if (seen[index] == pid) return 0;
  if (seen_count < sizeof seen / sizeof seen[0]) seen[seen_count++] = pid;
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 3) return 125;
  const int report = atoi(argv[1]);
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const pid_t program = fork();
  if (program == 0) {
    close(report);
    ptrace(PTRACE_TRACEME, 0, NULL, NULL);
    raise(SIGSTOP);  // until the options are set
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  if (program < 0) return 125;
  int status;
  if (waitpid(program, &status, 0) != program || !WIFSTOPPED(status)) return 125;
  first_stop(program);
  ptrace(PTRACE_SETOPTIONS, program, NULL,
         (void*)(long)(PTRACE_O_TRACEEXIT | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACEEXEC |
                       PTRACE_O_EXITKILL));
  dprintf(report, "started %lld %d\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec, (int)program);
  ptrace(PTRACE_CONT, program, NULL, NULL);
  for (;;) {
    const pid_t pid = waitpid(-1, &status, __WALL);
    if (pid < 0) {
      if (errno == EINTR) continue;
      return 125;  // the program's end never seen
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      if (pid != program) continue;
      dprintf(report, "ended %d\n", status);
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (!WIFSTOPPED(status)) continue;
    const int event = status >> 16;
    int passed_on = 0;
    if (event == PTRACE_EVENT_EXIT) dprintf(report, "peak %d %ld\n", (int)pid, peak_kib(pid));
    else if (event == 0 && !(WSTOPSIG(status) == SIGSTOP && first_stop(pid))) passed_on = WSTOPSIG(status);
    ptrace(PTRACE_CONT, pid, NULL, (void*)(long)passed_on);
  }
}
