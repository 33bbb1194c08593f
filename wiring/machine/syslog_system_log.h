// The system log of this machine: each line one record on the log's socket
// (/dev/log, which journald or a syslog daemon reads), in the form syslog(3)
// gives it, under the name qrv100 for the printing system (LOG_LPR) as an
// error. Unlike syslog(3) it never waits long on a log that is full or slow
// (journald restarting, say): a record the socket has not taken within a
// short bound is dropped, and the clerk's screen never waits for the log.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "device_interfaces/local_clock.h"
#include "device_interfaces/system_log.h"

namespace qrv {

class SyslogSystemLog final : public SystemLog {
 public:
  explicit SyslogSystemLog(const LocalClock& clock, std::string socket_path = "/dev/log")
      : clock_(clock), socket_path_(std::move(socket_path)) {}
  void note_failure(std::string_view line) override;

  // The longest a record waits for the socket to take it.
  static constexpr std::chrono::milliseconds send_bound{250};

 private:
  const LocalClock& clock_;
  std::string socket_path_;
};

// "<51>Jan  4 18:08:00 qrv100[1234]: line": the priority (LOG_LPR, LOG_ERR),
// the local time as syslog(3) writes it, the name and the process.
std::string syslog_record(const LocalTime& time, int pid, std::string_view line);

}  // namespace qrv
