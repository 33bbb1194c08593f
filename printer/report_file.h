// A report the printer could not take, kept in a file for printing later.
#pragma once

#include <string>

#include "services/local_clock.h"

namespace qrv {

class ReportSaver {
 public:
  virtual ~ReportSaver() = default;
  // Keeps `bytes`; returns the line for the failure report.
  virtual std::string save(const std::string& bytes) = 0;
};

// Writes "damage-report-YYYYMMDD-HHMMSS.prn" into `directory`, never over an
// existing file (then "-2", "-3", ... before ".prn").
class ReportFile final : public ReportSaver {
 public:
  ReportFile(const LocalClock& clock, std::string directory)
      : clock_(clock), directory_(std::move(directory)) {}
  std::string save(const std::string& bytes) override;

 private:
  const LocalClock& clock_;
  std::string directory_;
};

}  // namespace qrv
