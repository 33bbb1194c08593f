// The cancel of a report's CUPS job cut short, in-process, on a CUPS server
// of the test's own: a job that ended between the printer's last word of it
// and the cancel is one the server will not cancel, and is not said to be
// one that may still print.
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>

#include "cups/cups_printer.h"
#include "machine/steady_clock.h"
#include "printer/printer_errors.h"
#include "tests/support/cups_server.h"
#include "tests/support/run_harness.h"
#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace qrv::testing {
namespace {

class CupsPrinterCancel : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "cupsd runs its backends as the user lp, which needs root";
    work = fresh_work_directory("qrv-cups-cancel");
    server.emplace(work / "cups");
    // libcups reads the server's name once, before its first request.
    setenv("CUPS_SERVER", server->socket().c_str(), 1);
    // A printer that keeps each job it gets.
    server->add_scripted_queue(
        "dock", "cat \"$6\" > " + shell_quote((server->printer_folder() / "job-").string()) + "\"$1\"\n");
  }
  void TearDown() override {
    if (HasFailure() && server) std::cerr << read_file(work / "cups/log/error_log");
    server.reset();
    if (!work.empty()) std::filesystem::remove_all(work);
  }

  std::filesystem::path work;
  std::optional<CupsServer> server;
};

// The job is ended by another hand (an admin's cancel) while the report
// goes to the server, and then the run is asked to end: the cancel that
// follows finds the job ended and leaves no note, the server holds no job,
// and the printer never got the report.
TEST_F(CupsPrinterCancel, AJobEndedBeforeItsCancelLeavesNoNote) {
  struct Case {
    const char* name;
    const char* ending;  // the command that ends the job, given its name
  };
  for (const Case& case_ : {Case{"cancelled", "cancel "}, Case{"cancelled and purged", "cancel -x "}}) {
    SCOPED_TRACE(case_.name);
    SteadyClock clock;
    ScriptedEndRequests end_requests;
    end_requests.hold();
    CupsPrinter printer("dock", std::chrono::seconds(20), clock, end_requests);
    printer.write("The report's first line\r\n");
    const std::string job = printer.job_name();
    ASSERT_FALSE(job.empty());
    ASSERT_EQ(server->run(case_.ending + job + " 2>&1"), "");
    end_requests.requested = true;
    EXPECT_THROW(printer.write("The report's second line\r\n"), PrinterStopped);
    printer.close();
    EXPECT_EQ(printer.report_fate_note(), "");
    EXPECT_EQ(server->queued_jobs(), "");
  }
  EXPECT_TRUE(std::filesystem::is_empty(server->printer_folder())) << "no job reached the printer";
}

}  // namespace
}  // namespace qrv::testing
