// A network printer for tests: a socket listener on the loopback that takes
// one job a connection, or one that misbehaves as real printers do. Those
// that read slowly or not at all have a printer's small receive buffer, so
// that a report is not acknowledged as soon as it is sent.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qrv::testing {

class PrinterListener {
 public:
  enum class Mode {
    take,           // reads the job to its end, then closes
    stall,          // never reads, closed at the end of the test
    keep_open,      // reads the job to its end, and keeps the connection open
    trickle,        // reads 100 bytes every 20 ms, then closes
    dot_matrix,     // reads 10 bytes every 100 ms (a dot-matrix printer on a slow line), then closes
    steady,         // reads 100 bytes every 200 ms (some seconds for a report), then closes
    late,           // reads nothing for 2 s, then the job to its end
    chatters,       // reads the job to its end, then sends a status line every 0.5 s, never closing
    jammed,         // reads nothing for 8 s (a jam, cleared), then the job to its end
    reset_at_end,   // reads `job_length` bytes, then resets the connection
    closes_unread,  // reads `job_length` bytes, shuts its side and closes, the rest unread (its kernel resets)
    stalls_midway,  // reads `job_length` bytes, then no more, and keeps the connection open
    shuts_reading,  // shuts its reading side at once, and closes 200 ms later
    closes_first,   // closes its side at once, then reads the job to its end and closes
  };
  // On `port` (a free one when 0) at `host`, a loopback address.
  explicit PrinterListener(Mode mode = Mode::take, int port = 0, std::size_t job_length = 0,
                           const std::string& host = "127.0.0.1");
  ~PrinterListener();
  PrinterListener(const PrinterListener&) = delete;
  PrinterListener& operator=(const PrinterListener&) = delete;

  int port() const { return port_; }
  // The bytes of each job read to its end (the sender shut its side), or
  // as far as the mode reads before the printer closes.
  std::vector<std::string> jobs() const;
  // When each job was read to its end.
  std::vector<std::chrono::steady_clock::time_point> job_ends() const;
  // Waits until `count` jobs have been read; false after 20 s.
  bool await_jobs(std::size_t count) const;
  // Connections accepted so far, and those the printer closed its side of
  // at once (closes_first), each counted once the sender's kernel has
  // acknowledged the close.
  int connections() const { return connections_; }
  int closed_first() const { return closed_first_; }
  // Waits until `count` connections have been accepted, or closed first;
  // false after 20 s.
  bool await_connections(int count) const;
  bool await_closed_first(int count) const;
  // Waits until the connections left unread hold at least `count` bytes;
  // false after 20 s.
  bool await_held_bytes(std::size_t count) const;
  // Waits until there is a sender to this printer and none has bytes it
  // has not had acknowledged, as the kernel's table of TCP sockets shows;
  // false after 20 s.
  bool await_senders_acknowledged() const;

 private:
  void serve();
  // Bytes the connections left unread hold.
  std::size_t held_bytes() const;
  // Waits until `done` holds, looked at each time a connection is accepted
  // or a job read; false after 20 s.
  template <typename Condition>
  bool await_news(Condition done) const;
  // The connection's job, read to its end at the mode's pace.
  std::string read_job(int connection) const;

  Mode mode_;
  std::size_t job_length_;
  int listening_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  int stop_ = -1;  // readable once the listener is to stop
  std::atomic<int> connections_{0};
  std::atomic<int> closed_first_{0};
  mutable std::mutex mutex_;
  mutable std::condition_variable news_;  // a connection accepted or closed first, a job read
  std::vector<std::string> jobs_;
  std::vector<std::chrono::steady_clock::time_point> job_ends_;
  std::vector<int> stalled_;
  std::thread server_;
};

// A host that is down, at `address` (a loopback address such as
// 127.0.0.2) and `port` (a free one when 0): its port's queue of new
// connections is full, so the kernel drops a new connection's SYN
// unanswered and a connect waits on.
class SilentHost {
 public:
  explicit SilentHost(const std::string& address, int port = 0);
  ~SilentHost();
  SilentHost(const SilentHost&) = delete;
  SilentHost& operator=(const SilentHost&) = delete;

  int port() const { return port_; }

 private:
  int listening_ = -1;
  int queued_ = -1;  // the connection that fills the queue
  int port_ = 0;
};

// A TCP port on the loopback held, bound and not listening, so that no
// other program takes it and a connection to it is refused.
class HeldPort {
 public:
  // `port`, or a free one when 0.
  explicit HeldPort(int port = 0);
  ~HeldPort() { release(); }
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;

  // False when another program holds the port.
  bool held() const { return fd_ >= 0; }
  int port() const { return port_; }
  // Lets the port go, for a listener of the test's to take at once.
  void release();

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace qrv::testing
