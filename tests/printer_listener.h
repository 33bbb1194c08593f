// A network printer for tests: a socket listener on the loopback that takes
// one job a connection, or one that stops reading.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qrv::testing {

class PrinterListener {
 public:
  enum class Mode { take, stall };
  // On `port`, or a free one when 0.
  explicit PrinterListener(Mode mode = Mode::take, int port = 0);
  ~PrinterListener();
  PrinterListener(const PrinterListener&) = delete;
  PrinterListener& operator=(const PrinterListener&) = delete;

  int port() const { return port_; }
  // The bytes of each connection that has ended.
  std::vector<std::string> jobs() const;
  // Waits until `count` connections have ended; false after 20 s.
  bool await_jobs(std::size_t count) const;
  // Connections accepted so far.
  int connections() const { return connections_; }

 private:
  void serve();

  Mode mode_;
  int listening_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> jobs_;
  std::vector<int> stalled_;
  std::thread server_;
};

// A port nothing listens on: connections to it are refused.
int refusing_port();

}  // namespace qrv::testing
