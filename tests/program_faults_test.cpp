// The built program against what disturbs a run from outside: signals while
// it prints, closed standard descriptors, folders it cannot write, limits
// on threads and file sizes, endless input, a sound card that never opens.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/named_case.h"
#include "tests/support/poll_wait.h"
#include "tests/support/program_fixture.h"
#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace qrv::testing {
namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) { return shell_quote(path.string()); }

// The saved report named by the note at the end of `output`.
fs::path saved_report_in(const std::string& output) {
  std::smatch match;
  static const std::regex note("\r\nReport saved to (/[^\r]*)\r\n$");
  if (!std::regex_search(output, match, note)) return {};
  return match[1].str();
}

using ProgramFaults = ProgramTest;

class SignalWhilePrinting : public ProgramFaults, public ::testing::WithParamInterface<EndingSignal> {};

// The printer stalls (a FIFO whose reader stopped); the clerk's window is
// closed, or the run is terminated: the printer stops, the whole report is
// saved, and the run still ends by the signal.
TEST_P(SignalWhilePrinting, SavesTheWholeReportThenEndsByTheSignal) {
  const std::string input = one_report("n", 200);
  const std::string healthy = device_file_print(input);
  ASSERT_EQ(mkfifo(printer.c_str(), 0600), 0);
  const int reader = open(printer.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GE(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  RunningProgram running({program}, input, work.string());
  const auto buffered = [reader] {
    int bytes = 0;
    ioctl(reader, FIONREAD, &bytes);
    return bytes;
  };
  ASSERT_TRUE(await_condition([&] { return buffered() >= 4000; }, std::chrono::milliseconds(10000),
                              std::chrono::milliseconds(2)))
      << "the printer took the start of the report";
  ASSERT_EQ(kill(running.pid(), GetParam().signal_number), 0);
  const ProcessResult result = running.finish(std::chrono::seconds(20));
  EXPECT_EQ(result.signal, GetParam().signal_number);
  const fs::path saved = saved_report_in(result.output);
  ASSERT_FALSE(saved.empty()) << result.output;
  EXPECT_EQ(saved.parent_path(), work);
  const std::string report = read_file(saved);
  EXPECT_EQ(without_times(report), without_times(healthy));
  std::string taken(8192, '\0');
  const ssize_t count = read(reader, taken.data(), taken.size());
  close(reader);
  ASSERT_GT(count, 0);
  EXPECT_EQ(report.substr(0, static_cast<std::size_t>(count)), taken.substr(0, static_cast<std::size_t>(count)));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Signals, SignalWhilePrinting, ending_signals, case_name);
// clang-format on

// With standard input and output closed, the program's own files must not
// take their places: no screen text read as input, nothing printed.
TEST_F(ProgramFaults, ClosedStandardDescriptorsAreNotTakenForInputOrOutput) {
  { std::ofstream create(printer); }
  const ProcessResult result =
      run_shell("exec " + shell_quote(program) + " <&- >&- 2>&-", "", work.string(), std::chrono::seconds(20));
  EXPECT_EQ(result.exit_status, 1) << "input past end of file";
  EXPECT_EQ(read_file(printer), "");
}

// A copy of the program in `work` that another user can run: the build
// folder may lie in a home only its owner can enter.
std::string program_for_another_user(const fs::path& work) {
  const fs::path copy = work / "qrv100";
  fs::copy_file(program, copy);
  fs::permissions(work, fs::perms(0755));
  fs::permissions(copy, fs::perms(0755));
  return shell_quote(copy.string());
}

// A user id of the test's own: no account has it and no process runs as
// it, so that a limit on a user's processes counts the test's alone.
uid_t a_user_of_its_own() {
  const auto runs_as = [](uid_t uid) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream status(entry.path() / "status");
      for (std::string line; std::getline(status, line);)
        if (line.starts_with("Uid:")) {
          std::istringstream ids(line.substr(4));
          uid_t real = 0;
          if (ids >> real && real == uid) return true;
        }
    }
    return false;
  };
  for (uid_t uid = 3'000'000 + static_cast<uid_t>(getpid() % 1'000'000);; ++uid)
    if (getpwuid(uid) == nullptr && !runs_as(uid)) return uid;
}

// A folder that cannot take the report, as a user who cannot write there:
// the next folder takes it, and the note names where.
class UnwritableFolders : public ProgramFaults {
 protected:
  void SetUp() override {
    ProgramFaults::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "runs the program as another user, which needs root";
    home = work / "home";
    fs::create_directory(home);
    fs::create_symlink("/dev/full", printer);  // out of paper at once
  }
  // The run as the user nobody, with `home` as HOME.
  ProcessResult run_as_nobody() const {
    return run_shell("exec setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=" + quoted(home) + " " +
                         program_for_another_user(work),
                     one_report("n"), work.string());
  }
  fs::path home;
};

TEST_F(UnwritableFolders, TheHomeFolderTakesTheReport) {
  ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
  const ProcessResult result = run_as_nobody();
  EXPECT_EQ(result.exit_status, 1);
  const fs::path saved = saved_report_in(result.output);
  ASSERT_FALSE(saved.empty()) << result.output;
  EXPECT_EQ(saved.parent_path(), home);
  EXPECT_EQ(count_lines(read_file(saved)), 132u);
  EXPECT_TRUE(saved_reports(work).empty());
}

TEST_F(UnwritableFolders, VarTmpTakesItWhenHomeCannot) {
  const ProcessResult result = run_as_nobody();
  EXPECT_EQ(result.exit_status, 1);
  const fs::path saved = saved_report_in(result.output);
  ASSERT_FALSE(saved.empty()) << result.output;
  EXPECT_EQ(saved.parent_path(), "/var/tmp");
  EXPECT_EQ(count_lines(read_file(saved)), 132u);
  fs::remove(saved);
}

// A write past the file size limit fails (no signal kills the run) and the
// partial file is removed; no folder can take it, and the note says why.
TEST_F(ProgramFaults, AReportPastTheFileSizeLimitIsNotLeftHalfWritten) {
  fs::create_symlink("/dev/full", printer);
  const fs::path home = work / "home";
  fs::create_directory(home);
  const ProcessResult result = run_shell("ulimit -f 8; HOME=" + quoted(home) + " exec " + shell_quote(program),
                                         one_report("n", 200), work.string());
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(result.output.ends_with("\r\nReport could not be saved: File too large\r\n")) << result.output;
  EXPECT_TRUE(saved_reports(work).empty());
  EXPECT_TRUE(saved_reports(home).empty());
}

// No thread for the notes (a user allowed no process more) with a sound
// card to play them (ALSA's file output): the card is opened and the whole
// tune played in line, and the run goes on.
TEST_F(ProgramFaults, NoThreadForTheNotesIsNoReasonToStop) {
#ifdef PROGRAM_SANITIZED
  GTEST_SKIP() << "LeakSanitizer needs a process of its own at exit";
#endif
#ifndef PROGRAM_WITH_SOUND_CARD
  GTEST_SKIP() << "built without ALSA: no sound card to play the notes on";
#endif
  if (geteuid() != 0) GTEST_SKIP() << "runs the program as another user, which needs root";
  { std::ofstream create(printer); }
  fs::permissions(printer, fs::perms(0666));
  const fs::path home = work / "home";
  fs::create_directory(home);
  std::ofstream(home / ".asoundrc") << "pcm.!default { type file slave.pcm \"null\" file \""
                                    << (home / "tune.wav").string() << "\" format \"wav\" }\n";
  const std::string user = std::to_string(a_user_of_its_own());
  ASSERT_EQ(chown(home.c_str(), static_cast<uid_t>(std::stoul(user)), static_cast<gid_t>(std::stoul(user))), 0);
  const ProcessResult result =
      run_shell("exec prlimit --nproc=1 setpriv --reuid=" + user + " --regid=" + user +
                    " --clear-groups env HOME=" + quoted(home) + " " + program_for_another_user(work),
                one_report("n"), work.string());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(count_lines(read_file(printer)), 132u);
  ASSERT_TRUE(fs::exists(home / "tune.wav")) << "the notes played";
  EXPECT_GT(fs::file_size(home / "tune.wav"), 100'000u) << "all three notes, played in line";
}

// A sound configuration whose output blocks (a FIFO nobody reads) is no
// sound card: the run starts all the same.
TEST_F(ProgramFaults, ASoundCardThatNeverOpensDoesNotHoldTheStart) {
  const fs::path home = work / "home";
  fs::create_directory(home);
  ASSERT_EQ(mkfifo((home / "tune.wav").c_str(), 0600), 0);
  std::ofstream(home / ".asoundrc") << "pcm.!default { type file slave.pcm \"null\" file \""
                                    << (home / "tune.wav").string() << "\" format \"wav\" }\n";
  const ProcessResult result = run_shell("HOME=" + quoted(home) + " exec " + shell_quote(program), "q\n", work.string(),
                                         std::chrono::seconds(10));
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(result.output.ends_with(" q\r\n"));
}

// Endless input with no line end is not a line: the run ends as at the end
// of the input instead of spinning.
TEST_F(ProgramFaults, EndlessInputEndsTheRun) {
  { std::ofstream create(printer); }
  const ProcessResult result =
      run_shell("exec " + shell_quote(program) + " < /dev/zero", "", work.string(), std::chrono::seconds(20));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(std::regex_search(result.output, std::regex("\r\nInput past end of file in module QRV100   at address "
                                                          "[0-9A-F]{4}:[0-9A-F]{4}\r\n$")))
      << result.output.substr(result.output.size() > 300 ? result.output.size() - 300 : 0);
  EXPECT_EQ(read_file(printer), "");
}

}  // namespace
}  // namespace qrv::testing
