#include "terminfo/description_in_time.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <csignal>

namespace qrv {

namespace {

// Past this the entry is not coming; waits after it are cut short as often.
constexpr long first_cut_ms = 1000;
constexpr long later_cuts_ms = 50;

// The bound's timer signals SIGALRM; one sent from outside meanwhile is
// kept, and raised again once the run's own handler is back.
volatile std::sig_atomic_t outside_alarm = 0;

void on_alarm(int, siginfo_t* info, void*) {
  if (info->si_code != SI_TIMER) outside_alarm = 1;
}

// The terminal whose line speed the padding is reckoned for.
int terminal_line() { return isatty(STDOUT_FILENO) == 1 ? STDOUT_FILENO : STDIN_FILENO; }

// While it lives, SIGALRM interrupts a blocked call (no restart), first
// after a second, then every 50 ms.
class ReadingBound {
 public:
  ReadingBound() {
    struct sigaction action = {};
    action.sa_sigaction = on_alarm;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &kept_);
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    armed_ = timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
    const itimerspec cuts{{0, later_cuts_ms * 1000000}, {first_cut_ms / 1000, (first_cut_ms % 1000) * 1000000}};
    if (armed_) timer_settime(timer_, 0, &cuts, nullptr);
  }
  ~ReadingBound() {
    if (armed_) timer_delete(timer_);
    sigaction(SIGALRM, &kept_, nullptr);
    if (outside_alarm) {
      outside_alarm = 0;
      raise(SIGALRM);
    }
  }
  ReadingBound(const ReadingBound&) = delete;
  ReadingBound& operator=(const ReadingBound&) = delete;

 private:
  struct sigaction kept_ = {};
  timer_t timer_{};
  bool armed_ = false;
};

}  // namespace

TerminalDescription read_description_in_time(const char* term) {
  if (term == nullptr || *term == '\0') return TerminalDescription{};
  const ReadingBound bound;
  return read_terminal_description(term, terminal_line());
}

}  // namespace qrv
