// An IPP printer of the test's own: CUPS's ippeveprinter on the loopback,
// which hands each job's document to a command and ends the job as the
// command ends (completed on status 0, aborted otherwise). It does not
// start without DNS-SD, so it gets a D-Bus and an Avahi of its own, Avahi
// with a /run of its own; the test must be in a network of its own, so
// that nothing is announced beyond it. Needs root.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/process.h"

namespace qrv::testing {

class IppPrinter {
 public:
  // Its files in `folder`, made anew; `command` is given each job's
  // document.
  IppPrinter(const std::filesystem::path& folder, const std::filesystem::path& command);
  IppPrinter(const IppPrinter&) = delete;
  IppPrinter& operator=(const IppPrinter&) = delete;

  // Empty once it answers; else why it does not.
  const std::string& failure() const { return failure_; }
  // Its printer URI, for a queue's device.
  std::string uri() const { return "ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print"; }

 private:
  std::optional<RunningProgram> bus_;
  std::optional<RunningProgram> avahi_;
  std::optional<RunningProgram> printer_;
  int port_ = 0;
  std::string failure_;
};

}  // namespace qrv::testing
