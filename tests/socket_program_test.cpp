// The program built for a network printer (socket://127.0.0.1:PORT).
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <stdexcept>

#include "tests/support/named_case.h"
#include "tests/support/own_network.h"
#include "tests/support/printer_listener.h"
#include "tests/support/program_fixture.h"
#include "tests/support/tmux_session.h"

namespace qrv::testing {
namespace {

const std::string to_network_printer = SOCKET_BINARY;
const std::string to_named_network_printer = NAMED_SOCKET_BINARY;  // printer.dock.invalid

// Each test in a network of its own, where the port fixed into the
// program is the test's alone; when none can be made, why.
const std::string no_network_of_its_own = enter_network_of_its_own();

class SocketProgram : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (no_network_of_its_own.empty()) return;
    // On the machine's network the port is held for the test, so that
    // nothing else answers there; a port another program holds is no
    // failure of the program's.
    held_port.emplace(TEST_SOCKET_PORT);
    if (!held_port->held())
      GTEST_SKIP() << "port " << TEST_SOCKET_PORT << " is another program's, and the test has no network of its own ("
                   << no_network_of_its_own << ")";
  }

  // The printer at the program's port; the test skipped, as above, when
  // another program takes the port first.
  void listen(PrinterListener::Mode mode, std::size_t job_length = 0, const std::string& host = "127.0.0.1") {
    if (held_port) held_port->release();
    try {
      printer.emplace(mode, TEST_SOCKET_PORT, job_length, host);
    } catch (const std::runtime_error& taken) {
      GTEST_SKIP() << taken.what() << ": another program's, and the test has no network of its own ("
                   << no_network_of_its_own << ")";
    }
  }

  std::optional<HeldPort> held_port;
  std::optional<PrinterListener> printer;
};

TEST_F(SocketProgram, TheNetworkPrinterGetsTheDeviceFilesBytes) {
  listen(PrinterListener::Mode::take);
  if (IsSkipped()) return;
  const ProcessResult result = run_program(to_network_printer, one_report("y") + one_report("n"), work.string());
  EXPECT_EQ(result.exit_status, 0);
  ASSERT_TRUE(printer->await_jobs(2));
  const std::string device = without_times(device_file_print(one_report("n")));
  EXPECT_EQ(without_times(printer->jobs()[0]), device);
  EXPECT_EQ(without_times(printer->jobs()[1]), device);
}

TEST_F(SocketProgram, APrinterThatNeverReadsIsATimeoutWithTheReportSaved) {
  listen(PrinterListener::Mode::stall);
  if (IsSkipped()) return;
  const std::string input = one_report("n", 200);  // more than the printer's buffers take
  const std::size_t lines = count_lines(device_file_print(input));
  expect_failure(run_program(to_network_printer, input, work.string()), "Device timeout", lines);
}

class SignalWhileTheNetworkPrinterHolds : public SocketProgram, public ::testing::WithParamInterface<EndingSignal> {};

// The window closed or the run terminated while the printer has not taken
// the report: the whole report is saved, then the run ends by the signal.
TEST_P(SignalWhileTheNetworkPrinterHolds, SavesTheReportThenEndsByTheSignal) {
  listen(PrinterListener::Mode::stall);
  if (IsSkipped()) return;
  RunningProgram running({to_network_printer}, one_report("n", 200), work.string());
  ASSERT_TRUE(printer->await_connections(1));
  ASSERT_EQ(printer->connections(), 1);
  ASSERT_TRUE(printer->await_held_bytes(1)) << "the printer holds part of the report, unread";
  ASSERT_EQ(kill(running.pid(), GetParam().signal_number), 0);
  const ProcessResult result = running.finish(std::chrono::seconds(20));
  EXPECT_EQ(result.signal, GetParam().signal_number);
  const auto saved = saved_reports(work);
  ASSERT_EQ(saved.size(), 1u) << result.output;
  EXPECT_TRUE(result.output.ends_with("Report saved to " + saved[0].string() + "\r\n")) << result.output;
  EXPECT_EQ(without_times(read_file(saved[0])), without_times(device_file_print(one_report("n", 200))));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileTheNetworkPrinterHolds, ending_signals, case_name);
// clang-format on

// A printer's name no name server answers for: the lookup ends with the
// printer's timeout, not the resolver's own (made 30 s here), and the
// report is saved. In a network namespace of the test's own, the machine's
// name servers' addresses are the loopback's, and nothing answers there;
// the program starts once each has its port bound, as their process says
// through a FIFO.
TEST_F(SocketProgram, ANameNoServerAnswersForIsATimeout) {
  if (geteuid() != 0) GTEST_SKIP() << "a network namespace of the test's own needs root";
  const std::string silent_name_servers =
      "perl -MSocket -e 'for $a (@ARGV) { $f = $a =~ /:/ ? AF_INET6 : AF_INET; socket(my $s, $f, SOCK_DGRAM, 0) "
      "or die; bind($s, $f == AF_INET6 ? pack_sockaddr_in6(53, Socket::inet_pton($f, $a)) : pack_sockaddr_in(53, "
      "Socket::inet_pton($f, $a))) or die \"$a: $!\"; push @s, $s } open(B, q(>bound)) or die; print B $/; close B; "
      "sleep 30' $servers";
  const std::string in_the_namespace =
      "ip link set lo up && servers=$(sed -n 's/^nameserver[[:space:]]*\\([^[:space:]%]*\\).*/\\1/p' "
      "/etc/resolv.conf) && servers=${servers:-127.0.0.1} && for server in $servers; do case $server in 127.*) "
      ";; *:*) ip addr add $server/128 dev lo ;; *) ip addr add $server/32 dev lo ;; esac; done && mkfifo bound && { " +
      silent_name_servers + " & } && read line < bound && RES_OPTIONS='timeout:30 attempts:1' " +
      shell_quote(to_named_network_printer) + "; status=$?; kill $!; exit $status";
  const auto started = std::chrono::steady_clock::now();
  const ProcessResult result = run_shell("exec unshare --net sh -c " + shell_quote(in_the_namespace), one_report("n"),
                                         work.string(), std::chrono::seconds(60));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2 + 4)) << "the timeout and the notes";
  expect_failure(result, "Device timeout");
}

const std::string may_have_printed =
    "The printer may have printed the whole report: check it before printing the saved report";

// Without the printer's orderly close, the kernel's acknowledgements are
// no evidence: a printer that reads the whole report and keeps its side
// open, or resets once it has read it: the report saved, with the note
// that it may have printed, within the timeout (2 s) and a second after
// the opening notes (1 s).
TEST_F(SocketProgram, WithoutAnOrderlyCloseTheReportIsSavedWithANote) {
  struct Case {
    PrinterListener::Mode mode;
    const char* message;
  };
  const std::string report = device_file_print(one_report("n"));
  for (const Case& case_ : {Case{PrinterListener::Mode::keep_open, "Device timeout"},
                            Case{PrinterListener::Mode::reset_at_end, "Device I/O error"}}) {
    listen(case_.mode, report.size());
    if (IsSkipped()) return;
    const auto started = std::chrono::steady_clock::now();
    ProcessResult result = run_program(to_network_printer, one_report("n"), work.string());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1 + 2 + 1)) << case_.message;
    ASSERT_TRUE(result.output.ends_with("\r\n" + may_have_printed + "\r\n")) << result.output;
    result.output.resize(result.output.size() - may_have_printed.size() - 2);
    expect_failure(result, case_.message);
    EXPECT_EQ(printer->connections(), 1) << "sent once";
    for (const auto& saved : saved_reports(work)) std::filesystem::remove(saved);
    printer.reset();
  }
}

// The printer's name has two addresses, the first a host that is down: the
// report prints at the second, long before the timeout. The name is the
// test's own, in a hosts file mounted in a mount namespace of its own.
TEST_F(SocketProgram, ANameWhoseFirstAddressIsDownPrintsAtTheNext) {
  if (geteuid() != 0 || !no_network_of_its_own.empty())
    GTEST_SKIP() << "a mount namespace and a network of the test's own need root";
  // In a chroot, the root is no mount whose propagation a namespace of its
  // own could make private.
  const std::string namespace_made = command_output("unshare --mount true 2>&1 && echo made");
  if (namespace_made != "made\n") GTEST_SKIP() << "no mount namespace of the test's own here: " << namespace_made;
  // Neither is the loopback's own 127.0.0.1, which the resolver would sort
  // first: the two stay in the file's order.
  listen(PrinterListener::Mode::take, 0, "127.0.0.3");
  const SilentHost down("127.0.0.2", TEST_SOCKET_PORT);
  const auto hosts = work / "hosts";
  std::ofstream(hosts) << "127.0.0.2 printer.dock.invalid\n127.0.0.3 printer.dock.invalid\n";
  const ProcessResult result = run_shell("exec unshare --mount sh -c 'mount --bind \"$0\" /etc/hosts && exec \"$1\"' " +
                                             shell_quote(hosts.string()) + " " + shell_quote(to_named_network_printer),
                                         one_report("n"), work.string());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  ASSERT_TRUE(printer->await_jobs(1));
  EXPECT_EQ(count_lines(printer->jobs()[0]), 132u);
  EXPECT_TRUE(saved_reports(work).empty());
}

// Nothing listens at the port: in the test's own network nothing else
// runs; on the machine's, the port is held unlistened.
TEST_F(SocketProgram, NoPrinterListeningIsUnavailable) {
  expect_failure(run_program(to_network_printer, one_report("n"), work.string()), "Device unavailable");
}

}  // namespace
}  // namespace qrv::testing
