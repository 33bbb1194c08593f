// A report the printer could not take, kept in a file for printing later.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "device_interfaces/local_clock.h"

namespace qrv {

class ReportSaver {
 public:
  virtual ~ReportSaver() = default;
  // Keeps `bytes`; returns the line for the failure report.
  virtual std::string save(const std::string& bytes) = 0;
};

// Writes "damage-report-YYYYMMDD-HHMMSS.prn" into the first of `folders`
// that takes it whole, never over an existing file (then "-2", "-3", ...
// before ".prn"), readable and writable by its owner alone; the line names
// the file's path.
class ReportFile final : public ReportSaver {
 public:
  ReportFile(const LocalClock& clock, std::vector<std::string> folders) : clock_(clock), folders_(std::move(folders)) {}
  std::string save(const std::string& bytes) override;

 private:
  // The file's path, or the error that kept the folder from taking it.
  std::variant<std::string, int> save_in(const std::string& folder, const LocalTime& time,
                                         const std::string& bytes) const;

  const LocalClock& clock_;
  std::vector<std::string> folders_;
};

}  // namespace qrv
