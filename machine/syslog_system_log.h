// The system log of this machine, through syslog(3): journald keeps it
// where systemd runs, with the unit and the terminal it came from.
#pragma once

#include "devices/system_log.h"

namespace qrv {

class SyslogSystemLog final : public SystemLog {
 public:
  void note_failure(std::string_view line) override;
};

}  // namespace qrv
