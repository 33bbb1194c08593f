// The queues qrv100-dock makes for network printers, on a CUPS server of
// the test's own: the command's own function makes them, with the kiosk
// package's backend for a raw printer and CUPS's ipp backend for an IPP
// printer; the program prints one report through them to printers of the
// test's own, and is told it printed only on the printer's own evidence:
// a raw printer read the report to its end and closed in order, an IPP
// printer's job completed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/support/cups_server.h"
#include "tests/support/ipp_printer.h"
#include "tests/support/own_network.h"
#include "tests/support/printer_listener.h"
#include "tests/support/process.h"
#include "tests/support/program_fixture.h"
#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace qrv::testing {
namespace {

class DockQueue : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "cupsd runs its backends as the user lp, which needs root";
    server.emplace(work / "cups");
    server->add_backend("qrv100-socket", SOCKET_BACKEND);
  }
  void TearDown() override {
    if (HasFailure() && server) std::cerr << read_file(work / "cups/log/error_log");
    server.reset();
    ProgramTest::TearDown();
  }
  // The queue "dock" to `uri`, made by qrv100-dock's own make_printer; what
  // it said.
  std::string make_dock_queue(const std::string& uri) const {
    const std::string functions =
        "sed -n '/^fail() {/,/^}/p; /^make_printer() {/,/^}/p' " SOURCE_ROOT "/kiosk/qrv100-dock";
    return server->run("bash -c " + shell_quote("set -euo pipefail; source <(" + functions + "); make_printer " + uri) +
                       " 2>&1");
  }
  // By the build with the 4 s timeout, or `binary`.
  ProcessResult print_one_report(const std::string& binary = CUPS_QUICK_DOCK_BINARY) const {
    return run_shell("CUPS_SERVER=" + shell_quote(server->socket()) + " exec " + shell_quote(binary), one_report("n"),
                     work.string());
  }

  std::optional<CupsServer> server;
};

// A raw printer that reads the report to its end and closes prints it,
// however slowly it reads: the backend tells CUPS of each part it takes,
// which the program waiting on the queue sees as news while its own
// timeout passes many times over.
TEST_F(DockQueue, ARawNetworkPrinterGoesThroughThePackagesBackend) {
  struct Case {
    const char* name;
    PrinterListener::Mode mode;
  };
  for (const Case& case_ : {Case{"takes it at once", PrinterListener::Mode::take},
                            Case{"reads it over twice the timeout", PrinterListener::Mode::steady}}) {
    SCOPED_TRACE(case_.name);
    PrinterListener printer_at(case_.mode);
    EXPECT_EQ(make_dock_queue("socket://127.0.0.1:" + std::to_string(printer_at.port())), "");
    EXPECT_EQ(server->run("lpstat -v dock"),
              "device for dock: qrv100-socket://127.0.0.1:" + std::to_string(printer_at.port()) + "\n");
    EXPECT_EQ(server->run("lpstat -d"), "system default destination: dock\n");
    const ProcessResult result = print_one_report();
    EXPECT_EQ(result.exit_status, 0) << result.output;
    ASSERT_TRUE(printer_at.await_jobs(1));
    EXPECT_EQ(without_times(printer_at.jobs()[0]), without_times(device_file_print(one_report("n"))));
    EXPECT_EQ(printer_at.connections(), 1);
    EXPECT_TRUE(saved_reports(work).empty());
    EXPECT_EQ(server->queued_jobs(), "");
  }
}

// A printer that does not read the report to its end and close in order:
// the job fails, the program ends within its bound with a printer message
// and the report saved, with the note that it may have printed where the
// printer took it all, and no job is left to print it later. The message
// is the backend's (its timeout, a reset: an aborted job) or the program's
// own timeout, whichever ends the wait first.
TEST_F(DockQueue, WithoutTheOrderlyCloseTheReportIsSaved) {
  struct Case {
    const char* name;
    PrinterListener::Mode mode;
    std::size_t read;       // what the printer reads, where it reads part
    bool may_have_printed;  // the printer has taken the whole report
  };
  for (const Case& case_ : {Case{"never reads", PrinterListener::Mode::stall, 0, false},
                            Case{"reads part and stalls", PrinterListener::Mode::stalls_midway, 500, false},
                            Case{"reads it all and never closes", PrinterListener::Mode::keep_open, 0, true},
                            Case{"resets after part", PrinterListener::Mode::reset_at_end, 700, false}}) {
    SCOPED_TRACE(case_.name);
    PrinterListener printer_at(case_.mode, 0, case_.read);
    ASSERT_EQ(make_dock_queue("socket://127.0.0.1:" + std::to_string(printer_at.port())), "");
    const auto started = std::chrono::steady_clock::now();
    const ProcessResult result = print_one_report();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(std::regex_search(result.output, std::regex("\r\n(Device timeout|Device I/O error) in module QRV100 "
                                                            "  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n"
                                                            "Report saved to /[^\r]*\r\n")))
        << result.output;
    EXPECT_EQ(
        std::regex_search(result.output, std::regex("Job dock-[0-9]+ (may still print|ended after its printer may "
                                                    "have had the report)")),
        case_.may_have_printed)
        << result.output;
    const auto saved = saved_reports(work);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(without_times(read_file(saved[0])), without_times(device_file_print(one_report("n"))));
    std::filesystem::remove(saved[0]);
    EXPECT_EQ(server->queued_jobs(), "");
    EXPECT_EQ(printer_at.connections(), 1) << "the job is not sent again";
  }
}

// An IPP printer's job is the report printed once the printer says it
// completed, however long after the bytes went: the program is told so only
// then, and the printer is given the report once. (A job the printer
// aborts is not tried here: CUPS's ipp backend calls it cancelled only when
// its second look at the printer saw the abort in time, else completed.)
TEST_F(DockQueue, AnIppPrintersJobStateIsTheEvidence) {
  // Its DNS-SD announcements stay in a network of the test's own, which
  // the server must share.
  server.reset();
  ASSERT_EQ(enter_network_of_its_own(), "");
  std::filesystem::remove_all(work / "cups");
  server.emplace(work / "cups");
  const auto printed = work / "printed";
  const auto command = work / "print-command";
  // The printer takes two seconds over a job, and writes its report down
  // as it ends the job.
  std::ofstream(command) << "#!/bin/sh\nsleep 2\ncat \"$1\" >> " << shell_quote(printed.string()) << "\n";
  std::filesystem::permissions(command, std::filesystem::perms(0755));
  const IppPrinter ipp_printer(work / "ipp", command);
  if (!ipp_printer.failure().empty()) GTEST_SKIP() << ipp_printer.failure();
  ASSERT_EQ(make_dock_queue(ipp_printer.uri()), "");
  // CUPS's ipp backend tells nothing new while the printer is at the job,
  // and a busy machine stretches its two seconds past the 4 s build's
  // timeout: the build with 20 s waits for the printer's word.
  const ProcessResult result = print_one_report(CUPS_DOCK_BINARY);
  EXPECT_EQ(result.exit_status, 0) << result.output;
  ASSERT_TRUE(std::filesystem::exists(printed)) << "the printer's job had ended when the program was told";
  EXPECT_EQ(without_times(read_file(printed)), without_times(device_file_print(one_report("n"))));
  EXPECT_TRUE(saved_reports(work).empty());
  EXPECT_EQ(server->queued_jobs(), "");
}

}  // namespace
}  // namespace qrv::testing
