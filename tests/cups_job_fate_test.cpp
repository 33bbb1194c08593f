// What becomes of a report whose CUPS job its printer does not finish, or
// that waits for room on a busy server: every wait ends within its bound, a
// job the printer may have is never cut off half-way, the printer's own
// reports decide the message at once, a job is never taken for another's,
// and the saved report's last line says what the printer may yet do or may
// have done. Each case counts the times the printer got the report.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/support/cups_fixture.h"
#include "tests/support/cups_server.h"
#include "tests/support/named_case.h"
#include "tests/support/poll_wait.h"
#include "tests/support/printer_listener.h"
#include "tests/support/process.h"

namespace qrv::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The quick build's timeout, and what the ending of a failed run may add
// to the wait: the cancel, or the notes, and the job's process ending (a
// second at most), with the run's start before the job.
constexpr auto quick_timeout = std::chrono::seconds(4);
constexpr auto ending_allowance = std::chrono::milliseconds(1500);
// However its printer and server go on, a job is waited for ten timeouts
// at most.
constexpr auto longest_wait = 10 * quick_timeout;

std::string may_still_print(const std::string& job) {
  return "Job " + job + " may still print: check the queue before printing the saved report";
}

std::string ended_after_its_printer_had_it(const std::string& job) {
  return "Job " + job +
         " ended after its printer may have had the report: it may have printed; check the printer before printing "
         "the saved report";
}

std::string gone_without_a_word(const std::string& job) {
  return "Job " + job +
         " is gone from the server without a word of how it ended: it may have printed; check the printer before "
         "printing the saved report";
}

// The run's output less its last line, `note`: false, and the output as it
// was, where it does not end with it.
bool take_the_note(ProcessResult& result, const std::string& note) {
  if (!result.output.ends_with(note + "\r\n")) return false;
  result.output.resize(result.output.size() - note.size() - 2);
  return true;
}

// The processes `pid` started, by their ids.
std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> children;
  std::istringstream listed(command_output("pgrep -P " + std::to_string(pid)));
  for (pid_t child; listed >> child;) children.push_back(child);
  return children;
}

// The dock's job process, where the dock is the one child of `parent`.
pid_t job_process_under(pid_t parent) {
  const auto children = children_of(parent);
  return children.size() == 1 ? children[0] : -1;
}

class CupsJobFate : public CupsPrinting {
 protected:
  // The report as the printer gets it, both copies, its times blanked.
  std::string the_report() const { return without_times(device_file_print(one_report("n"))); }
  // The jobs the scripted printer kept, each a file of its own.
  std::vector<std::string> scripted_printer_jobs() const {
    std::vector<std::string> jobs;
    for (const auto& entry : fs::directory_iterator(server->printer_folder()))
      if (entry.path().filename().string().starts_with("job-")) jobs.push_back(read_file(entry.path()));
    return jobs;
  }
  bool await_no_job_queued() const {
    return await_condition([this] { return server->queued_jobs().empty(); }, std::chrono::milliseconds(25000));
  }
};

// A network printer that keeps the report, behind CUPS's own socket
// backend: none closes in order within the timeout, and CUPS reports
// nothing new of any once its backend has sent what the printer took. At
// the timeout the job, which the printer may be printing, is not cut off:
// the report is saved with the note that it may still print, and the clerk
// goes on; a printer that reads on (a slow one, one whose jam is cleared)
// prints the report whole, once.
struct KeepingCase {
  const char* name;
  PrinterListener::Mode mode;
  std::size_t read_first;  // the bytes a printer that stalls midway reads
  bool reads_it_all;       // the printer has the whole report in the end
  bool job_completes;      // and closes in order: CUPS completes the job
};

void PrintTo(const KeepingCase& keeping, std::ostream* out) { *out << keeping.name; }

class PrinterKeepingTheReport : public CupsJobFate, public ::testing::WithParamInterface<KeepingCase> {};

TEST_P(PrinterKeepingTheReport, IsLeftToPrintAtTheTimeout) {
  const KeepingCase& keeping = GetParam();
  PrinterListener printer_at(keeping.mode, 0, keeping.read_first);
  server->add_raw_queue("dock", printer_at.port());
  RunningProgram running(printing_to_dock(to_queue_dock_quickly), one_report("n"), work.string());
  // CUPS's last news of the job comes as its backend starts: it connects,
  // counts the sheet and sends what the printer takes.
  ASSERT_TRUE(server->await_printing());
  const auto printing = Clock::now();
  ProcessResult result = running.finish(std::chrono::seconds(60));
  EXPECT_LT(Clock::now() - printing, quick_timeout + ending_allowance) << "the timeout after CUPS's last news";
  ASSERT_TRUE(take_the_note(result, may_still_print("dock-1"))) << result.output;
  expect_failure(result, "Device timeout");
  EXPECT_NE(server->queued_jobs().find("dock-1"), std::string::npos) << "the job left to print";
  if (keeping.reads_it_all) {
    ASSERT_TRUE(printer_at.await_jobs(1));
    EXPECT_EQ(without_times(printer_at.jobs()[0]), the_report());
  }
  if (keeping.job_completes) {
    EXPECT_TRUE(await_no_job_queued()) << "the job printed";
  }
  const auto jobs = printer_at.jobs();
  EXPECT_EQ(std::count_if(jobs.begin(), jobs.end(),
                          [&](const std::string& job) { return without_times(job) == the_report(); }),
            keeping.reads_it_all ? 1 : 0)
      << "the report whole at the printer";
  EXPECT_EQ(printer_at.connections(), 1) << "the printer got the report once";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Printers, PrinterKeepingTheReport,
    ::testing::Values(
        KeepingCase{"never_reads", PrinterListener::Mode::stall, 0, false, false},
        KeepingCase{"reads_part_and_stalls", PrinterListener::Mode::stalls_midway, 500, false, false},
        KeepingCase{"reads_it_all_and_never_closes", PrinterListener::Mode::keep_open, 0, true, false},
        // 100 bytes a second: some 20 s for the report
        KeepingCase{"slow", PrinterListener::Mode::dot_matrix, 0, true, true},
        // reads nothing for 8 s, then the report
        KeepingCase{"jammed_then_cleared", PrinterListener::Mode::jammed, 0, true, true}),
    case_name);
// clang-format on

// A printer whose every report says something new, without end (its
// message changes twice a second): the wait ends all the same, ten
// timeouts after it began, and the job, which it has, is left to print.
TEST_F(CupsJobFate, APrinterWithNewsWithoutEndIsWaitedForTenTimeouts) {
  server->add_scripted_queue("dock", "cat \"$6\" > " + shell_quote((server->printer_folder() / "job-").string()) +
                                         "\"$1\"\necho 'PAGE: 1 1' >&2\n"
                                         "n=0; while :; do n=$((n + 1)); echo \"INFO: Printing line $n\" >&2; "
                                         "sleep 0.5; done\n");
  const auto started = Clock::now();
  ProcessResult result = print_with(to_queue_dock_quickly, one_report("n"));
  const auto waited = Clock::now() - started;
  EXPECT_GE(waited, longest_wait) << "news is progress";
  EXPECT_LT(waited, longest_wait + ending_allowance);
  ASSERT_TRUE(take_the_note(result, may_still_print("dock-1"))) << result.output;
  expect_failure(result, "Device timeout");
  EXPECT_NE(server->queued_jobs().find("dock-1"), std::string::npos) << "the job left to print";
  const auto jobs = scripted_printer_jobs();
  ASSERT_EQ(jobs.size(), 1u) << "the printer got the report once";
  EXPECT_EQ(without_times(jobs[0]), the_report());
}

// A fault the printer reports while its job is still processing (the
// backend runs on, as one waiting for the fault to be cleared does): its
// reason is the message, at once, well before the timeout. A job the
// printer has had bytes of is left to go on once the fault is cleared, and
// noted; one it has had none of is cancelled.
struct FaultCase {
  const char* name;
  const char* reason;  // printer-state-reasons, as the backend reports it
  bool after_bytes;    // the printer took the report (and counted its sheet) first
  const char* message;
};

void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

class FaultWhilePrinting : public CupsJobFate, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultWhilePrinting, IsTheMessageAtOnce) {
  const FaultCase& fault = GetParam();
  const std::string folder = shell_quote(server->printer_folder().string());
  const std::string take_the_job = "cat \"$6\" > " + folder + "/job-\"$1\"\necho 'PAGE: 1 1' >&2\n";
  server->add_scripted_queue("dock", (fault.after_bytes ? take_the_job : "") + "echo 'STATE: +" + fault.reason +
                                         "' >&2\n"
                                         "while [ ! -e " +
                                         folder +
                                         "/cleared ]; do sleep 0.1; done\n"
                                         "echo 'STATE: -" +
                                         fault.reason + "' >&2\n" + (fault.after_bytes ? "" : take_the_job));
  const auto started = Clock::now();
  ProcessResult result = print_with(to_queue_dock, one_report("n"));
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(4)) << "at once, not at the 20 s timeout";
  if (fault.after_bytes) {
    ASSERT_TRUE(take_the_note(result, may_still_print("dock-1"))) << result.output;
    expect_failure(result, fault.message);
    EXPECT_NE(server->queued_jobs().find("dock-1"), std::string::npos) << "the job left to go on";
  } else {
    expect_saved_failure(result, fault.message);
  }
  std::ofstream(server->printer_folder() / "cleared");
  EXPECT_TRUE(await_no_job_queued());
  const auto jobs = scripted_printer_jobs();
  ASSERT_EQ(jobs.size(), fault.after_bytes ? 1u : 0u) << "the times the printer got the report";
  if (fault.after_bytes) {
    EXPECT_EQ(without_times(jobs[0]), the_report()) << "once the fault was cleared";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultWhilePrinting,
    ::testing::Values(FaultCase{"jam", "media-jam-error", true, "Device fault"},
                      FaultCase{"paper_out", "media-empty-error", true, "Out of paper"},
                      FaultCase{"jam_before_any_byte", "media-jam-error", false, "Device fault"},
                      FaultCase{"paper_out_before_any_byte", "media-empty-error", false, "Out of paper"}),
    case_name);
// clang-format on

// A job that ends unprinted once its printer has every byte and the end of
// the data, though it has not closed yet: it may have printed, and the
// saved report says so.
struct EndingCase {
  const char* name;
  const char* server_settings;
  std::function<void(CupsServer&)> happen;
  const char* message;
};

void PrintTo(const EndingCase& ending, std::ostream* out) { *out << ending.name; }

class EndedOnceThePrinterHadIt : public CupsJobFate, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EndedOnceThePrinterHadIt, SaysItMayHavePrinted) {
  restart_server({.server = GetParam().server_settings, .files = ""});
  PrinterListener printer_at(PrinterListener::Mode::keep_open);
  server->add_raw_queue("dock", printer_at.port());
  RunningProgram running(printing_to_dock(), one_report("n"), work.string());
  ASSERT_TRUE(printer_at.await_jobs(1)) << "the printer has every byte";
  GetParam().happen(*server);
  ProcessResult result = running.finish(std::chrono::seconds(60));
  ASSERT_TRUE(take_the_note(result, ended_after_its_printer_had_it("dock-1"))) << result.output;
  expect_saved_failure(result, GetParam().message);
  EXPECT_EQ(without_times(printer_at.jobs()[0]), the_report());
  EXPECT_EQ(printer_at.connections(), 1) << "the printer got the report once";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Endings, EndedOnceThePrinterHadIt,
    ::testing::Values(
        EndingCase{"cancelled", "", [](CupsServer& cups) { cups.run("cancel -a dock"); }, "Device I/O error"},
        // The server forgets the job at once: its ending event counts the
        // sheet the printer had.
        EndingCase{"cancelled_without_history", "PreserveJobHistory Off\n",
                   [](CupsServer& cups) { cups.run("cancel -a dock"); }, "Device I/O error"},
        EndingCase{"its_queue_deleted", "", [](CupsServer& cups) { cups.run("lpadmin -x dock"); },
                   "Device unavailable"}),
    case_name);
// clang-format on

// A server holding as many active jobs as it takes (MaxJobs 1), its one
// job another client's: the dock waits for room while that job goes on
// (its printer's message changing each second, for twice the timeout),
// and prints once it ends; a job that says nothing new is a timeout.
struct BusyCase {
  const char* name;
  const char* other_printer;  // the other job's printer, a script
  bool dock_prints;
};

void PrintTo(const BusyCase& busy, std::ostream* out) { *out << busy.name; }

class BusyServer : public CupsJobFate, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(BusyServer, IsWaitedForWhileItsJobsGoOn) {
  restart_server({.server = "MaxJobs 1\n", .files = ""});
  server->add_scripted_queue("other", GetParam().other_printer);
  PrinterListener printer_at;
  server->add_raw_queue("dock", printer_at.port());
  EXPECT_NE(server->run("echo other | lp -d other -o raw").find("request id is other-1 "), std::string::npos);
  EXPECT_NE(server->run("echo more | lp -d dock -o raw").find("Too many active jobs"), std::string::npos)
      << "the server at its limit";
  const auto started = Clock::now();
  const ProcessResult result = print_with(to_queue_dock_quickly, one_report("n"));
  if (GetParam().dock_prints) {
    EXPECT_EQ(result.exit_status, 0) << result.output;
    ASSERT_TRUE(printer_at.await_jobs(1));
    EXPECT_EQ(without_times(printer_at.jobs()[0]), the_report());
    EXPECT_TRUE(saved_reports(work).empty());
  } else {
    EXPECT_LT(Clock::now() - started, quick_timeout + ending_allowance);
    expect_failure(result, "Device timeout");
    EXPECT_EQ(printer_at.connections(), 0) << "the dock's job never made";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, BusyServer,
    ::testing::Values(BusyCase{"its_job_going_on",
                               "for n in 1 2 3 4 5 6 7 8; do echo \"INFO: Printing part $n\" >&2; sleep 1; done\n",
                               true},
                      BusyCase{"its_job_stuck", "echo 'INFO: Printing' >&2\nsleep 60\n", false}),
    case_name);

// A server at its limit of subscriptions (MaxSubscriptions 1, another
// dock's) that keeps no job history forgets the dock's job as it ends.
// Once the other dock is done with its subscription, the dock takes one
// while its job still waits for the printer, and is told the job printed.
TEST_F(CupsJobFate, ASubscriptionHadLateStillTellsHowTheJobEnded) {
  restart_server({.server = "MaxSubscriptions 1\nPreserveJobHistory Off\n", .files = ""});
  const HeldPort refusing;
  server->add_raw_queue("other", refusing.port());
  server->run("lpadmin -d other");
  PrinterListener printer_at(PrinterListener::Mode::jammed);  // takes the job 8 s after it came
  server->add_raw_queue("dock", printer_at.port());
  const fs::path elsewhere = work / "other";
  fs::create_directory(elsewhere);
  RunningProgram other_dock({"/usr/bin/env", "CUPS_SERVER=" + server->socket(), to_default_queue}, one_report("n"),
                            elsewhere.string());
  ASSERT_TRUE(server->await_a_job()) << "the other dock's job, and its subscription";
  RunningProgram dock(printing_to_dock(), one_report("n"), work.string());
  ASSERT_TRUE(await_condition([this] {
    return server->run("lpstat -p dock").find("now printing") != std::string::npos;
  })) << "the dock's job whole with the server";
  server->run("cancel -a other");
  EXPECT_EQ(other_dock.finish(std::chrono::seconds(60)).exit_status, 1) << "the other dock's job cancelled";
  const ProcessResult result = dock.finish(std::chrono::seconds(60));
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_TRUE(saved_reports(work).empty());
  ASSERT_TRUE(printer_at.await_jobs(1));
  EXPECT_EQ(without_times(printer_at.jobs()[0]), the_report());
  EXPECT_EQ(printer_at.connections(), 1) << "the printer got the report once";
}

// Two docks in containers of their own (PID and UTS namespaces) with one
// host name: each is process 1 of its container, at its first report.
// The first's job is lost as the server is killed before it wrote it down;
// started again, the server gives its number to the second's job, which
// prints, while the second still holds its subscription to the server's
// job endings. The first dock never takes that job for its own: its report
// is saved with the note that it may have printed; the second's printed.
class DocksWithOneHostName : public CupsJobFate, public ::testing::WithParamInterface<const char*> {
 protected:
  std::vector<std::string> in_a_container(const std::string& binary) const {
    return {"/usr/bin/unshare",
            "--pid",
            "--uts",
            "--fork",
            "--kill-child",
            "sh",
            "-c",
            "hostname dockbox && exec env CUPS_SERVER=" + shell_quote(server->socket()) + " " + shell_quote(binary)};
  }
  // The job process of the dock in the container that `running` started.
  static pid_t job_process_of(const RunningProgram& running) {
    const pid_t dock = job_process_under(running.pid());
    return dock < 0 ? -1 : job_process_under(dock);
  }
};

TEST_P(DocksWithOneHostName, NeverTakeEachOthersJobs) {
  restart_server({.server = GetParam(), .files = ""});
  const HeldPort refusing;
  server->add_raw_queue("dock", refusing.port());
  RunningProgram first(in_a_container(to_queue_dock), one_report("n"), work.string());
  ASSERT_TRUE(server->await_printing()) << "the first dock's job whole with the server: " << first.finish().output;
  const pid_t first_job = job_process_of(first);
  ASSERT_GT(first_job, 0);
  ASSERT_EQ(kill(first_job, SIGSTOP), 0);
  server->crash();
  server->start();
  PrinterListener taking(PrinterListener::Mode::late);  // the job processing for 2 s
  server->add_raw_queue("other", taking.port());
  server->run("lpadmin -d other");
  RunningProgram second(in_a_container(to_default_queue), one_report("n"), work.string());
  ASSERT_TRUE(server->await_printing()) << "the second dock's job whole with the server";
  const pid_t second_job = job_process_of(second);
  ASSERT_GT(second_job, 0);
  ASSERT_EQ(kill(second_job, SIGSTOP), 0);  // its subscription held while its job ends
  ASSERT_TRUE(taking.await_jobs(1));
  ASSERT_TRUE(await_no_job_queued()) << "the second dock's job completed";
  ASSERT_EQ(kill(first_job, SIGCONT), 0);
  ProcessResult first_result = first.finish(std::chrono::seconds(60));
  ASSERT_EQ(kill(second_job, SIGCONT), 0);
  const ProcessResult second_result = second.finish(std::chrono::seconds(60));
  ASSERT_TRUE(take_the_note(first_result, gone_without_a_word("dock-1"))) << first_result.output;
  expect_saved_failure(first_result, "Device I/O error");
  EXPECT_EQ(second_result.exit_status, 0) << second_result.output;
  EXPECT_EQ(without_times(taking.jobs()[0]), the_report());
  EXPECT_EQ(taking.connections(), 1) << "the second dock's report printed once";
}

INSTANTIATE_TEST_SUITE_P(History, DocksWithOneHostName, ::testing::Values("", "PreserveJobHistory Off\n"),
                         [](const auto& test_case) { return std::string(*test_case.param ? "none" : "kept"); });

}  // namespace
}  // namespace qrv::testing
