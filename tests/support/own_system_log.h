// A system log of the test's own: a datagram socket bound in a scratch
// folder, which a program run through in_its_namespace() finds at
// /dev/log, in a mount namespace whose /dev is the machine's with that one
// entry its own; the machine's log is never touched.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qrv::testing {

class OwnSystemLog {
 public:
  explicit OwnSystemLog(const std::filesystem::path& folder);
  ~OwnSystemLog();
  OwnSystemLog(const OwnSystemLog&) = delete;
  OwnSystemLog& operator=(const OwnSystemLog&) = delete;

  std::filesystem::path socket_path() const { return folder_ / "log"; }
  // Datagrams sent to it until its queue takes no more: a log that is
  // stuck; how many it took.
  int fill() const;
  // The records it holds, oldest first, each taken from it.
  std::vector<std::string> take_records() const;
  // `command` for sh, as a command for sh that runs it where /dev/log is
  // this socket; the command keeps the process that runs it (each step
  // execs the next).
  std::string in_its_namespace(const std::string& command) const;
  // Empty where such a namespace can be made here, else why not.
  std::string why_no_namespace() const;

 private:
  std::filesystem::path folder_;
  int socket_ = -1;
};

}  // namespace qrv::testing
