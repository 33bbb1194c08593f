#include "printer/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qrv {

namespace {

std::string file_name(const LocalTime& time, int copy) {
  char name[64];
  std::snprintf(name, sizeof name, "damage-report-%04d%02d%02d-%02d%02d%02d", time.year, time.month, time.day,
                time.hour, time.minute, time.second);
  std::string result = name;
  if (copy > 1) result += "-" + std::to_string(copy);
  return result + ".prn";
}

// All of `bytes` written and on the disk, before the file is named to the
// clerk: a report said to be saved is there after a power cut.
bool write_durably(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return fsync(fd) == 0;
}

}  // namespace

std::string ReportFile::save(const std::string& bytes) {
  const LocalTime time = clock_.now();
  int first_error = ENOENT;  // when there is no folder at all
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    const auto saved = save_in(folders_[i], time, bytes);
    if (const auto* path = std::get_if<std::string>(&saved)) return "Report saved to " + *path;
    if (i == 0) first_error = std::get<int>(saved);
  }
  return std::string("Report could not be saved: ") + std::strerror(first_error);
}

std::variant<std::string, int> ReportFile::save_in(const std::string& folder, const LocalTime& time,
                                                   const std::string& bytes) const {
  for (int copy = 1;; ++copy) {
    const std::string path = folder + "/" + file_name(time, copy);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return errno;
    // The business's data is the owner's alone, and the owner can read it
    // back whatever the umask took away.
    const bool written = fchmod(fd, 0600) == 0 && write_durably(fd, bytes);
    const int write_error = errno;
    const bool closed = ::close(fd) == 0;
    if (written && closed) return path;
    const int error = written ? errno : write_error;
    unlink(path.c_str());  // a partial report would print wrongly
    return error;
  }
}

}  // namespace qrv
