// The program built for a network printer (socket://127.0.0.1:PORT).
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "tests/printer_listener.h"
#include "tests/program_fixture.h"
#include "tests/tmux_session.h"

namespace qrv::testing {
namespace {

const std::string to_network_printer = SOCKET_BINARY;
const std::string to_named_network_printer = NAMED_SOCKET_BINARY;  // printer.dock.invalid

using SocketProgram = ProgramTest;

TEST_F(SocketProgram, TheNetworkPrinterGetsTheDeviceFilesBytes) {
  PrinterListener listener(PrinterListener::Mode::take, TEST_SOCKET_PORT);
  const ProcessResult result = run_program(to_network_printer, one_report("y") + one_report("n"), work.string());
  EXPECT_EQ(result.exit_status, 0);
  ASSERT_TRUE(listener.await_jobs(2));
  const std::string device = without_times(device_file_print(one_report("n")));
  EXPECT_EQ(without_times(listener.jobs()[0]), device);
  EXPECT_EQ(without_times(listener.jobs()[1]), device);
}

TEST_F(SocketProgram, APrinterThatNeverReadsIsATimeoutWithTheReportSaved) {
  PrinterListener listener(PrinterListener::Mode::stall, TEST_SOCKET_PORT);
  const std::string input = one_report("n", 200);  // more than the printer's buffers take
  const std::size_t lines = count_lines(device_file_print(input));
  expect_failure(run_program(to_network_printer, input, work.string()), "Device timeout", lines);
}

struct EndingCase {
  const char* name;
  int signal_number;
};

class SignalWhileTheNetworkPrinterHolds : public SocketProgram, public ::testing::WithParamInterface<EndingCase> {};

// The window closed or the run terminated while the printer has not taken
// the report: the whole report is saved, then the run ends by the signal.
TEST_P(SignalWhileTheNetworkPrinterHolds, SavesTheReportThenEndsByTheSignal) {
  PrinterListener listener(PrinterListener::Mode::stall, TEST_SOCKET_PORT);
  RunningProgram running({to_network_printer}, one_report("n", 200), work.string());
  for (int wait = 0; wait < 500 && listener.connections() == 0; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(listener.connections(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the printer's buffers are full
  ASSERT_EQ(kill(running.pid(), GetParam().signal_number), 0);
  const ProcessResult result = running.finish(std::chrono::seconds(20));
  EXPECT_EQ(result.signal, GetParam().signal_number);
  const auto saved = saved_reports(work);
  ASSERT_EQ(saved.size(), 1u) << result.output;
  EXPECT_TRUE(result.output.ends_with("Report saved to " + saved[0].string() + "\r\n")) << result.output;
  EXPECT_EQ(without_times(read_file(saved[0])), without_times(device_file_print(one_report("n", 200))));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileTheNetworkPrinterHolds,
                         ::testing::Values(EndingCase{"term", SIGTERM}, EndingCase{"hangup", SIGHUP}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// A printer's name no name server answers for: the lookup ends with the
// printer's timeout, not the resolver's own, and the report is saved. The
// name server is the test's own, in a network and a mount namespace of its
// own, so that nothing of the machine's changes.
TEST_F(SocketProgram, ANameNoServerAnswersForIsATimeout) {
  if (geteuid() != 0) GTEST_SKIP() << "namespaces of the test's own need root";
  std::ofstream(work / "resolv.conf") << "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n";
  const std::string silent_name_server =
      "perl -MIO::Socket::INET -e '$s = IO::Socket::INET->new(LocalAddr => \"127.0.0.1:53\", Proto => \"udp\") "
      "or die; sleep 30'";
  const std::string in_namespaces = "ip link set lo up && mount --bind resolv.conf /etc/resolv.conf && { " +
                                    silent_name_server + " & } && sleep 0.3 && " +
                                    shell_quote(to_named_network_printer) + "; status=$?; kill $!; exit $status";
  const auto started = std::chrono::steady_clock::now();
  const ProcessResult result = run_shell("exec unshare --net --mount --fork sh -c " + shell_quote(in_namespaces),
                                         one_report("n"), work.string(), std::chrono::seconds(60));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2 + 4)) << "the timeout and the notes";
  expect_failure(result, "Device timeout");
}

TEST_F(SocketProgram, NoPrinterListeningIsUnavailable) {
  expect_failure(run_program(to_network_printer, one_report("n"), work.string()), "Device unavailable");
}

}  // namespace
}  // namespace qrv::testing
