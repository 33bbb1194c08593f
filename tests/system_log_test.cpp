// The system log's records on a socket of the test's own: their form, and
// a log that takes them, one that is full, which never keeps the run
// waiting past the bound, and one that reads a stream.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "machine/syslog_system_log.h"
#include "tests/support/named_case.h"
#include "tests/support/own_system_log.h"
#include "tests/support/run_harness.h"
#include "tests/support/scratch.h"

namespace qrv::testing {
namespace {

namespace fs = std::filesystem;

struct RecordCase {
  const char* name;
  LocalTime time;
  int pid;
  const char* record;
};

class SyslogRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(SyslogRecord, IsTheFormSyslogGivesIt) {
  EXPECT_EQ(syslog_record(GetParam().time, GetParam().pid, "Out of paper; Report saved to /x.prn"), GetParam().record);
}

// The day is padded with a space to two places (Jan  4), the time with zeros (08:05:09). The year
// and the last value of the time, 99 in the second case, leave no trace in the record.
INSTANTIATE_TEST_SUITE_P(
    Times, SyslogRecord,
    ::testing::Values(RecordCase{"single_digit_day", LocalTime{2027, 1, 4, 8, 5, 9, 0}, 1234,
                                 "<51>Jan  4 08:05:09 qrv100[1234]: Out of paper; Report saved to /x.prn"},
                      RecordCase{"two_digit_day", LocalTime{2026, 12, 24, 23, 59, 59, 99}, 7,
                                 "<51>Dec 24 23:59:59 qrv100[7]: Out of paper; Report saved to /x.prn"}),
    case_name);

class SystemLogSocket : public ::testing::Test {
 protected:
  void SetUp() override { work = fresh_work_directory("qrv-log"); }
  void TearDown() override { fs::remove_all(work); }

  // How long noting one line took.
  std::chrono::steady_clock::duration note(const fs::path& socket) const {
    // The log is built before the timing starts, so the result covers note_failure alone.
    SyslogSystemLog log(clock, socket.string());
    const auto started = std::chrono::steady_clock::now();
    log.note_failure("Device timeout in module QRV100   at address 1562:000C; Report saved to /x.prn");
    return std::chrono::steady_clock::now() - started;
  }
  // The record is sent from this process, so it carries the test's own pid. The text must stay the
  // same as in note(), and the clock must still give the time that the log put in its record.
  std::string expected_record() const {
    return syslog_record(clock.now(), getpid(),
                         "Device timeout in module QRV100   at address 1562:000C; Report saved to /x.prn");
  }

  fs::path work;
  ScriptedClock clock{{LocalTime{2027, 1, 4, 18, 8, 0, 0}}};
};

TEST_F(SystemLogSocket, ALogThatTakesTheRecordHasItWhole) {
  const OwnSystemLog own(work);
  EXPECT_LT(note(own.socket_path()), SyslogSystemLog::send_bound);
  EXPECT_EQ(own.take_records(), std::vector<std::string>{expected_record()});
}

TEST_F(SystemLogSocket, AFullLogIsWaitedForNoLongerThanTheBound) {
  const OwnSystemLog own(work);
  const int filled = own.fill();
  // Had nothing gone in, the log would not be full and the checks below would say nothing about
  // waiting.
  ASSERT_GT(filled, 0);
  EXPECT_LT(note(own.socket_path()), SyslogSystemLog::send_bound + std::chrono::milliseconds(200));
  EXPECT_EQ(own.take_records().size(), static_cast<std::size_t>(filled)) << "the record dropped, the log as it was";
}

TEST_F(SystemLogSocket, ALogThatReadsAStreamHasTheRecordEndedByANul) {
  const fs::path path = work / "stream-log";
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Listening must start before note(): the kernel then completes the connection and holds the
  // bytes until accept, so one thread can play both ends.
  ASSERT_EQ(listen(listener, 1), 0);
  EXPECT_LT(note(path), SyslogSystemLog::send_bound);
  const int reader = accept(listener, nullptr, nullptr);
  ASSERT_GE(reader, 0);
  std::string got(4096, '\0');
  // With MSG_DONTWAIT a record that never came fails the test at the next line, where a plain recv
  // could hang.
  const ssize_t count = recv(reader, got.data(), got.size(), MSG_DONTWAIT);
  ASSERT_GT(count, 0);
  // The buffer starts as 4096 NULs. Cut to the bytes that arrived, it can end in a NUL only if one
  // was sent.
  got.resize(static_cast<std::size_t>(count));
  EXPECT_EQ(got, expected_record() + std::string(1, '\0'));
  close(reader);
  close(listener);
}

}  // namespace
}  // namespace qrv::testing
