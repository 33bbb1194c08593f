#include "machine/syslog_system_log.h"

#include <syslog.h>

#include <string>

namespace qrv {

void SyslogSystemLog::note_failure(std::string_view line) {
  // Opened only when there is something to say: a run that prints opens no
  // socket to the log.
  openlog("qrv100", LOG_PID, LOG_LPR);
  syslog(LOG_ERR, "%s", std::string(line).c_str());
  closelog();
}

}  // namespace qrv
