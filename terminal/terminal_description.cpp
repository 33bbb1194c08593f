#include "terminal/terminal_description.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "signals/run_signals.h"

namespace qrv {

namespace {

// Reading an entry takes a few milliseconds; past this, it is not coming.
constexpr std::chrono::milliseconds reading_limit{1000};

// libtinfo, loaded only while the description is read.
class Terminfo {
 public:
  Terminfo() : handle_(dlopen("libtinfo.so.6", RTLD_NOW | RTLD_LOCAL)) {
    complete_ = handle_ != nullptr && find("setupterm", setupterm_) && find("tigetflag", tigetflag_) &&
                find("tigetnum", tigetnum_) && find("tigetstr", tigetstr_) && find("del_curterm", del_curterm_) &&
                find("strnames", strnames_) && find("cur_term", cur_term_);
  }
  ~Terminfo() {
    if (entry_read_) del_curterm_(*cur_term_);
    if (handle_ != nullptr) dlclose(handle_);
  }
  Terminfo(const Terminfo&) = delete;
  Terminfo& operator=(const Terminfo&) = delete;

  // The entry for `term`; false when there is none (or no libtinfo).
  bool read(const char* term) {
    int error = 0;
    // Read only: nothing is written to the terminal, no screen size taken.
    entry_read_ = complete_ && setupterm_(term, -1, &error) == 0;
    return entry_read_;
  }
  bool flag(const char* name) const { return tigetflag_(name) > 0; }
  int number(const char* name) const { return tigetnum_(name); }
  // A string capability; absent and cancelled alike.
  const char* string(const char* name) const {
    const char* value = tigetstr_(name);
    return value == reinterpret_cast<char*>(-1) ? nullptr : value;
  }
  // Whether one of the entry's key capabilities (named k...) sends `bytes`.
  bool some_key_sends(const char* bytes) const {
    for (int index = 0; strnames_[index] != nullptr; ++index) {
      if (strnames_[index][0] != 'k') continue;
      const char* sent = string(strnames_[index]);
      if (sent != nullptr && std::strcmp(sent, bytes) == 0) return true;
    }
    return false;
  }

 private:
  template <typename Symbol>
  bool find(const char* name, Symbol& symbol) {
    symbol = reinterpret_cast<Symbol>(dlsym(handle_, name));
    return symbol != nullptr;
  }

  void* handle_;
  bool complete_ = false;
  bool entry_read_ = false;
  decltype(&::setupterm) setupterm_ = nullptr;
  decltype(&::tigetflag) tigetflag_ = nullptr;
  decltype(&::tigetnum) tigetnum_ = nullptr;
  decltype(&::tigetstr) tigetstr_ = nullptr;
  decltype(&::del_curterm) del_curterm_ = nullptr;
  const char* const* strnames_ = nullptr;
  TERMINAL** cur_term_ = nullptr;
};

TerminalDescription read_description(const char* term) {
  TerminalDescription description;
  Terminfo terminfo;
  if (!terminfo.read(term)) return description;
  description.addresses_cursor = terminfo.string("cup") != nullptr;
  description.erases_in_color = terminfo.flag("bce");
  description.scroll_region = terminfo.string("csr") != nullptr;
  description.colors = terminfo.number("colors") >= 8 && terminfo.string("setaf") != nullptr;
  description.sixteen_colors = description.colors && terminfo.number("colors") >= 16;
  description.bold = terminfo.string("bold") != nullptr;
  description.hides_cursor = terminfo.string("civis") != nullptr && terminfo.string("cnorm") != nullptr;
  description.csi_p_is_break = !terminfo.some_key_sends("\x1b[P");
  return description;
}

}  // namespace

// Read in a child process, which hands the answer back through a pipe: the
// heap and stack that loading libtinfo and its entry take stay there, and
// the program's memory is what it was.
TerminalDescriptionReading::TerminalDescriptionReading(const char* term) : term_(term) {
  if (term_ == nullptr || *term_ == '\0') return;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  child_ = fork();
  if (child_ == 0) {
    const TerminalDescription description = read_description(term_);
    _exit(write(ends[1], &description, sizeof description) == sizeof description ? 0 : 1);
  }
  close(ends[1]);
  if (child_ < 0) close(ends[0]);
  else answer_ = ends[0];
}

TerminalDescriptionReading::~TerminalDescriptionReading() {
  if (child_ < 0) return;
  close(answer_);
  kill(child_, SIGKILL);  // its answer no longer wanted, and it may be stuck
  while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {}
}

TerminalDescription TerminalDescriptionReading::take() {
  if (term_ == nullptr || *term_ == '\0') return TerminalDescription{};
  if (child_ < 0) return read_description(term_);  // no child: read here
  // An entry that cannot be read in time (a FIFO, a hung network folder)
  // is no description: the screens go out as plain text. A signal (the
  // break key among them) ends the wait, so that it acts at once.
  TerminalDescription description;
  ssize_t got = 0;
  pollfd waits[] = {{answer_, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
  int ready = 0;
  do ready = poll(waits, signal_wake_fd() >= 0 ? 2 : 1, static_cast<int>(reading_limit.count()));
  while (ready < 0 && errno == EINTR);
  if (ready > 0 && (waits[0].revents & (POLLIN | POLLHUP)) != 0) {
    do got = read(answer_, &description, sizeof description);
    while (got < 0 && errno == EINTR);
  }
  close(answer_);
  if (got != sizeof description) kill(child_, SIGKILL);
  while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {}
  child_ = -1;
  term_ = nullptr;
  return got == sizeof description ? description : TerminalDescription{};
}

}  // namespace qrv
