/*
 * Plays a printer on a loopback socket from one server thread, which takes connections one after
 * another, treats each as the mode says and records what it read. The thread changes the shared
 * records under a mutex and then signals a condition variable, on which the test's waits sleep;
 * what only the kernel knows, such as unread or unacknowledged bytes, is polled for instead. Small
 * classes beside it hold a port or fill a listener's queue.
 */
#include "tests/support/printer_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/poll_wait.h"

namespace qrv::testing {

namespace {

// How long each of the listener's waits lasts at the most.
constexpr std::chrono::seconds wait_limit(20);

// Whether the other side has acknowledged this side's close (its FIN): the
// connection has left FIN-WAIT-1.
bool close_acknowledged(int connection) {
  // Means something only after this side's shutdown(): a connection still established is not in
  // FIN-WAIT-1 either and would pass. A failed getsockopt() counts as not acknowledged.
  tcp_info info{};
  socklen_t length = sizeof info;
  return getsockopt(connection, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && info.tcpi_state != TCP_FIN_WAIT1;
}

// A socket bound to `port` at `host` (an IPv4 address); -1 when the port
// is taken.
int try_to_bind(int port, const char* host = "127.0.0.1") {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  // Lets a port be bound again while connections of an earlier listener on it are still in
  // TIME-WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  inet_pton(AF_INET, host, &address.sin_addr);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  close(fd);
  return -1;
}

int bound_socket(int port, const char* host = "127.0.0.1") {
  const int fd = try_to_bind(port, host);
  if (fd < 0) throw std::runtime_error("cannot bind port " + std::to_string(port));
  return fd;
}

// With port 0 the kernel picks a free port at bind(), so the number has to be asked for
// afterwards.
int port_of(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

}  // namespace

SilentHost::SilentHost(const std::string& address, int port) {
  listening_ = bound_socket(port, address.c_str());
  // Linux still queues one finished connection with a backlog of 0. queued_ takes that place, and
  // as nothing here accepts it, the queue stays full.
  if (listen(listening_, 0) != 0) throw std::runtime_error("cannot listen at " + address);
  port_ = port_of(listening_);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<std::uint16_t>(port_));
  inet_pton(AF_INET, address.c_str(), &at.sin_addr);
  queued_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connect(queued_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
    throw std::runtime_error("cannot fill the queue at " + address);
}

SilentHost::~SilentHost() {
  close(queued_);
  close(listening_);
}

// fd_ is declared before port_ and so is set first, which port_ relies on. When the port is taken,
// port_ keeps the number asked for.
HeldPort::HeldPort(int port) : fd_(try_to_bind(port)), port_(fd_ < 0 ? port : port_of(fd_)) {}

void HeldPort::release() {
  if (fd_ >= 0) close(fd_);
  // Makes a second call harmless: the destructor calls release() again after a test has, when the
  // number may already belong to another descriptor.
  fd_ = -1;
}

PrinterListener::PrinterListener(Mode mode, int port, std::size_t job_length, const std::string& host)
    : mode_(mode), job_length_(job_length) {
  listening_ = bound_socket(port, host.c_str());
  // Set before listen(), so that the very first connection already has the small buffer.
  if (mode != Mode::take && mode != Mode::keep_open && mode != Mode::closes_unread) {
    const int small = 1;  // the kernel's least, a few kilobytes; the connections inherit it
    setsockopt(listening_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  }
  listen(listening_, 16);
  port_ = port_of(listening_);
  stop_ = eventfd(0, EFD_CLOEXEC);
  // Started last, as serve() uses the listening socket and the stop event at once.
  server_ = std::thread([this] { serve(); });
}

PrinterListener::~PrinterListener() {
  // The flag is set before the event, so that the thread finds it set when poll() wakes. The
  // descriptors are closed only after the join, since the thread uses them until then.
  stopping_ = true;
  eventfd_write(stop_, 1);
  server_.join();
  close(stop_);
  close(listening_);
  for (const int fd : stalled_) close(fd);
}

void PrinterListener::serve() {
  while (!stopping_) {
    pollfd ready[] = {{listening_, POLLIN, 0}, {stop_, POLLIN, 0}};
    // Waits without a limit; the stop event is what wakes an idle listener. It is never read, so
    // it stays readable and also ends the wait between the status lines of chatters.
    if (poll(ready, 2, -1) <= 0 || (ready[1].revents & POLLIN) != 0) continue;
    const int connection = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    {
      std::lock_guard lock(mutex_);
      ++connections_;
    }
    news_.notify_all();
    if (mode_ == Mode::stall) {
      std::lock_guard lock(mutex_);
      stalled_.push_back(connection);  // never read, closed at the end
      continue;
    }
    if (mode_ == Mode::closes_first) {
      // Closes only the sending half, so the job can still be read below.
      shutdown(connection, SHUT_WR);
      // Counted once the sender has the close: its kernel acknowledged it.
      await_condition([connection] { return close_acknowledged(connection); }, wait_limit,
                      std::chrono::milliseconds(10));
      {
        std::lock_guard lock(mutex_);
        ++closed_first_;
      }
      news_.notify_all();
    }
    if (mode_ == Mode::shuts_reading) {
      shutdown(connection, SHUT_RD);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::string job = mode_ == Mode::shuts_reading ? std::string() : read_job(connection);
    // Taken before the status lines and the close, so that neither adds to the time recorded for
    // the job.
    const auto read_to_its_end = std::chrono::steady_clock::now();
    if (mode_ == Mode::reset_at_end) {
      // Lingering for 0 seconds makes close() send a reset instead of an orderly FIN.
      const linger reset{1, 0};
      setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    if (mode_ == Mode::closes_unread) shutdown(connection, SHUT_WR);
    if (mode_ == Mode::chatters) {  // a status line every 0.5 s until the listener stops
      // The 500 ms poll is the pause between lines, and it returns at once when the stop comes.
      // The job is recorded only after this loop, so await_jobs() does not see it until a send
      // fails or the listener stops.
      pollfd stop{stop_, POLLIN, 0};
      while (send(connection, "ready\r\n", 7, MSG_NOSIGNAL) == 7 && poll(&stop, 1, 500) == 0) continue;
    }
    const bool kept_open = mode_ == Mode::keep_open || mode_ == Mode::stalls_midway;
    if (!kept_open) close(connection);
    {
      // Both lists grow under one lock, so an index means the same job in each. A connection kept
      // open joins stalled_, which the destructor closes.
      std::lock_guard lock(mutex_);
      if (kept_open) stalled_.push_back(connection);
      jobs_.push_back(std::move(job));
      job_ends_.push_back(read_to_its_end);
    }
    news_.notify_all();
  }
}

std::string PrinterListener::read_job(int connection) const {
  std::string job;
  char buffer[65536];
  std::size_t step = sizeof buffer;
  // Together with the sleeps below, these steps set the pace: at most about 5000 bytes a second
  // for trickle, 500 for steady and 100 for dot_matrix.
  if (mode_ == Mode::trickle || mode_ == Mode::steady) step = 100;
  if (mode_ == Mode::dot_matrix) step = 10;
  // Those that read `job_length` bytes read no more.
  const bool reads_part = mode_ == Mode::reset_at_end || mode_ == Mode::closes_unread || mode_ == Mode::stalls_midway;
  if (mode_ == Mode::late) std::this_thread::sleep_for(std::chrono::seconds(2));
  if (mode_ == Mode::jammed) std::this_thread::sleep_for(std::chrono::seconds(8));
  // With a `job_length` of 100000, the first read asks for 65536 bytes and, if it gets them all,
  // the next for 34464. An end of input or a read error ends the job with what has come so far.
  for (ssize_t count;
       (!reads_part || job.size() < job_length_) &&
       (count = read(connection, buffer, reads_part ? std::min(step, job_length_ - job.size()) : step)) > 0;) {
    job.append(buffer, static_cast<std::size_t>(count));
    if (mode_ == Mode::trickle) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (mode_ == Mode::dot_matrix) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (mode_ == Mode::steady) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return job;
}

std::vector<std::string> PrinterListener::jobs() const {
  std::lock_guard lock(mutex_);
  return jobs_;
}

std::vector<std::chrono::steady_clock::time_point> PrinterListener::job_ends() const {
  std::lock_guard lock(mutex_);
  return job_ends_;
}

template <typename Condition>
bool PrinterListener::await_news(Condition done) const {
  // `done` runs with the mutex held, so it may look at the records directly but must not call
  // jobs() or job_ends(), which lock the same mutex. It is tried before any waiting, so news that
  // came earlier is not missed.
  std::unique_lock lock(mutex_);
  return news_.wait_for(lock, wait_limit, done);
}

bool PrinterListener::await_jobs(std::size_t count) const {
  return await_news([&] { return jobs_.size() >= count; });
}

bool PrinterListener::await_connections(int count) const {
  return await_news([&] { return connections_ >= count; });
}

bool PrinterListener::await_closed_first(int count) const {
  return await_news([&] { return closed_first_ >= count; });
}

std::size_t PrinterListener::held_bytes() const {
  std::lock_guard lock(mutex_);
  std::size_t held = 0;
  for (const int fd : stalled_) {
    int unread = 0;
    if (ioctl(fd, FIONREAD, &unread) == 0) held += static_cast<std::size_t>(unread);
  }
  return held;
}

bool PrinterListener::await_held_bytes(std::size_t count) const {
  // Polled, because bytes arriving on an unread connection signal nothing to news_. held_bytes()
  // takes the mutex itself.
  return await_condition([&] { return held_bytes() >= count; }, wait_limit, std::chrono::milliseconds(10));
}

bool PrinterListener::await_senders_acknowledged() const {
  // The listener's address as the table writes it: the IPv4 address's
  // bytes as one hex word, a colon, the port in hex.
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  getsockname(listening_, reinterpret_cast<sockaddr*>(&bound), &length);
  char printer_address[16];
  std::snprintf(printer_address, sizeof printer_address, "%08X:%04X", bound.sin_addr.s_addr, port_);
  const auto all_acknowledged = [&printer_address] {
    // Each line: slot, local address:port, remote address:port, state,
    // then the send queue's unacknowledged bytes:receive queue, in hex.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    bool sender_seen = false, unacknowledged = false;
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues;
      fields >> slot >> local >> remote >> state >> queues;
      // Only the senders' ends have the printer as their remote address; the printer's own ends
      // have it as the local one.
      if (remote != printer_address) continue;
      sender_seen = true;
      // A queue field of 00000400:00000000 means 1024 bytes sent or waiting and not yet
      // acknowledged.
      if (std::stoul(queues.substr(0, queues.find(':')), nullptr, 16) > 0) unacknowledged = true;
    }
    // Without a sender in the table the answer is no, or the wait would succeed before the program
    // had even connected.
    return sender_seen && !unacknowledged;
  };
  return await_condition(all_acknowledged, wait_limit, std::chrono::milliseconds(10));
}

}  // namespace qrv::testing
