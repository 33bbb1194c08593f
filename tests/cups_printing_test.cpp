// The program printing through a CUPS server of the test's own: raw queues
// and queues with a driver, each report its own job, and the faults of a
// queue, its printer and its server, with the report saved and no job left.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <thread>

#include "tests/support/cups_fixture.h"
#include "tests/support/cups_server.h"
#include "tests/support/event_wait.h"
#include "tests/support/named_case.h"
#include "tests/support/own_network.h"
#include "tests/support/own_system_log.h"
#include "tests/support/poll_wait.h"
#include "tests/support/printer_listener.h"
#include "tests/support/program_fixture.h"
#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"
#include "workflow/field_table.h"

namespace qrv::testing {
namespace {

namespace fs = std::filesystem;

struct PdfWord {
  std::string text;
  double top;
};

// The words of each page of a PDF, in reading order, with their heights on
// the page.
std::vector<std::vector<PdfWord>> words_by_page(const fs::path& pdf) {
  const std::string boxes = command_output("pdftotext -bbox " + shell_quote(pdf.string()) + " -");
  std::vector<std::vector<PdfWord>> pages;
  static const std::regex item("<page |<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), item); it != std::sregex_iterator(); ++it) {
    if (it->str().starts_with("<page ")) pages.emplace_back();
    else if (!pages.empty()) pages.back().push_back(PdfWord{(*it)[2].str(), std::stod((*it)[1].str())});
  }
  return pages;
}

TEST_F(CupsPrinting, ARawQueueGetsTheDeviceFilesBytesOneJobAReport) {
  PrinterListener printer_at;
  server->add_raw_queue("dock", printer_at.port());
  const std::string two_reports = one_report("y") + one_report("n");
  const ProcessResult result = print_with(to_queue_dock, two_reports);
  EXPECT_EQ(result.exit_status, 0) << result.output;
  ASSERT_TRUE(printer_at.await_jobs(2));
  const auto jobs = printer_at.jobs();
  const std::string device = without_times(device_file_print(one_report("n")));
  EXPECT_EQ(without_times(jobs[0]), device);
  EXPECT_EQ(without_times(jobs[1]), device);
  EXPECT_EQ(server->queued_jobs(), "");
}

TEST_F(CupsPrinting, TheDefaultDestinationIsTheOneLpWouldUse) {
  PrinterListener printer_at;
  server->add_raw_queue("dock", printer_at.port());
  server->run("lpadmin -d dock");
  EXPECT_EQ(print_with(to_default_queue, one_report("n")).exit_status, 0);
  ASSERT_TRUE(printer_at.await_jobs(1));
  EXPECT_EQ(count_lines(printer_at.jobs()[0]), 132u);
}

// The report's PDF in the job a PDF printer got (a PDF in a PJL wrapper),
// as `name` in the working folder.
fs::path pdf_of(const std::string& job, const fs::path& name) {
  const auto start = job.find("%PDF");
  const auto end = job.rfind("%%EOF");
  if (start == std::string::npos || end == std::string::npos) return {};
  std::ofstream(name, std::ios::binary) << job.substr(start, end + 5 - start);
  return name;
}

// The driver's font has no Unicode map: its text comes out as the
// report's bytes less 29.
std::string as_the_font_shows(std::string text) {
  for (char& c : text) c = static_cast<char>(c - 29);
  return text;
}

// A word of the report's date or time line with its digits masked: the
// second copy reads the clock again, and may be a second later.
std::string without_clock_digits(std::string word) {
  static const std::string date = as_the_font_shows("Date"), time = as_the_font_shows("Time");
  if (word.find(date) == std::string::npos && word.find(time) == std::string::npos) return word;
  const std::string digits = as_the_font_shows("0123456789");
  for (char& c : word)
    if (digits.find(c) != std::string::npos) c = '#';
  return word;
}

// Each copy on a sheet of its own: two pages, their words at the same
// heights on both.
void expect_a_copy_a_sheet(const std::vector<std::vector<PdfWord>>& pages) {
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].size(), pages[1].size());
  for (std::size_t i = 0; i < pages[0].size(); ++i) {
    EXPECT_EQ(without_clock_digits(pages[0][i].text), without_clock_digits(pages[1][i].text));
    EXPECT_EQ(pages[0][i].top, pages[1][i].top) << "the same line of each sheet";
  }
}

// Through a driver each copy is one sheet of 66 lines: the PDF has two
// pages a report, and the page's lines stand where the copy has them.
TEST_F(CupsPrinting, AQueueWithADriverPrintsEachCopyOnASheetOfItsOwn) {
  PrinterListener printer_at;
  server->add_pdf_queue("dock", printer_at.port());
  const ProcessResult result = print_with(to_queue_dock, one_report("n"));
  EXPECT_EQ(result.exit_status, 0) << result.output;
  ASSERT_TRUE(printer_at.await_jobs(1));
  const fs::path pdf = pdf_of(printer_at.jobs()[0], work / "job.pdf");
  ASSERT_FALSE(pdf.empty()) << printer_at.jobs()[0].substr(0, 200);
  const auto pages = words_by_page(pdf);
  expect_a_copy_a_sheet(pages);
  ASSERT_FALSE(HasFatalFailure());
  // Lines 5 (the title), 13 (the date) and the first copy line as the page
  // has them.
  const double pitch = (pages[0][2].top - pages[0][0].top) / 8;
  EXPECT_NEAR(pages[0][1].top - pages[0][0].top, 3 * pitch, 0.5) << "By: on line 8";
  const int copy_line = field_page_line(&DamageReport::first_copy_to);
  EXPECT_NEAR(pages[0][pages[0].size() - 2].top - pages[0][0].top, (copy_line - 5) * pitch, 0.5)
      << "cc: on line " << copy_line;
}

struct PaperCase {
  const char* name;
  const char* setting;   // the command that sets the paper, %s its name
  const char* paper;     // in the setting's own naming
  double width, length;  // points
};

class PaperSetting : public CupsPrinting, public ::testing::WithParamInterface<PaperCase> {};

// However the paper was set, the job is laid out for the sheet it prints
// on: two sheets of that size, each copy's lines at the same heights.
TEST_P(PaperSetting, EachCopyFillsASheetOfThePaperSet) {
  PrinterListener printer_at;
  server->add_pdf_queue("dock", printer_at.port());
  // The lpoptions that the command writes, in folders of the test's own:
  // a user's is in the home; root's, with Debian 13's CUPS, is the
  // system's in the client's server root (/etc/cups), which every other
  // client reads.
  const fs::path home = work / "home";
  const fs::path client_root = work / "client-root";
  fs::create_directories(home);
  fs::create_directories(client_root);
  const std::string client_environment =
      "HOME=" + shell_quote(home.string()) + " CUPS_SERVERROOT=" + shell_quote(client_root.string()) + " ";
  char setting[200];
  std::snprintf(setting, sizeof setting, GetParam().setting, GetParam().paper);
  server->run(client_environment + setting);
  const ProcessResult result = run_shell(
      "CUPS_SERVER=" + shell_quote(server->socket()) + " " + client_environment + "exec " + shell_quote(to_queue_dock),
      one_report("n"), work.string());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  ASSERT_TRUE(printer_at.await_jobs(1));
  const fs::path pdf = pdf_of(printer_at.jobs()[0], work / "job.pdf");
  ASSERT_FALSE(pdf.empty());
  const std::string boxes = command_output("pdftotext -bbox " + shell_quote(pdf.string()) + " -");
  static const std::regex sheet("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">");
  int sheets = 0;
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), sheet); it != std::sregex_iterator(); ++it) {
    ++sheets;
    EXPECT_NEAR(std::stod((*it)[1].str()), GetParam().width, 1.0) << "sheet " << sheets;
    EXPECT_NEAR(std::stod((*it)[2].str()), GetParam().length, 1.0) << "sheet " << sheets;
  }
  EXPECT_EQ(sheets, 2);
  expect_a_copy_a_sheet(words_by_page(pdf));
}

constexpr double letter_width = 612, letter_length = 792, legal_length = 1008;
constexpr double a4_width = 595.28, a4_length = 841.89;
const char* const by_media_default = "lpadmin -p dock -o media-default=%s";  // a PWG or a legacy name
const char* const by_page_size = "lpadmin -p dock -o PageSize=%s";
const char* const by_lpoptions = "lpoptions -p dock -o media=%s";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Papers, PaperSetting,
    ::testing::Values(PaperCase{"pwg_letter", by_media_default, "na_letter_8.5x11in", letter_width, letter_length},
                      PaperCase{"pwg_legal", by_media_default, "na_legal_8.5x14in", letter_width, legal_length},
                      PaperCase{"pwg_a4", by_media_default, "iso_a4_210x297mm", a4_width, a4_length},
                      PaperCase{"legacy_letter", by_media_default, "Letter", letter_width, letter_length},
                      PaperCase{"legacy_legal", by_media_default, "Legal", letter_width, legal_length},
                      PaperCase{"legacy_a4", by_media_default, "A4", a4_width, a4_length},
                      PaperCase{"page_size_letter", by_page_size, "Letter", letter_width, letter_length},
                      PaperCase{"page_size_legal", by_page_size, "Legal", letter_width, legal_length},
                      PaperCase{"page_size_a4", by_page_size, "A4", a4_width, a4_length},
                      PaperCase{"lpoptions_letter", by_lpoptions, "Letter", letter_width, letter_length},
                      PaperCase{"lpoptions_legal", by_lpoptions, "Legal", letter_width, legal_length},
                      PaperCase{"lpoptions_a4", by_lpoptions, "A4", a4_width, a4_length}),
    case_name);
// clang-format on

// A server that keeps no job history forgets each job as soon as it has
// printed: the reports printed, and none is called failed.
TEST_F(CupsPrinting, AJobForgottenOnceItPrintedHasPrinted) {
  restart_server({.server = "PreserveJobHistory Off\n", .files = ""});
  PrinterListener printer_at;
  server->add_raw_queue("dock", printer_at.port());
  const ProcessResult result = print_with(to_queue_dock, one_report("y") + one_report("n"));
  EXPECT_EQ(result.exit_status, 0) << result.output;
  ASSERT_TRUE(printer_at.await_jobs(2));
  EXPECT_TRUE(saved_reports(work).empty());
}

// A queue that wants a password the clerk does not have: in the clerk's
// terminal, where libcups would ask for it, it is refused at once, with
// nothing asked. The clerk prints under a CUPS user name that is not the
// terminal's account (CUPS_USER, as a dock's shared print account is set),
// so the connection's own credentials cannot answer for it and the server
// asks for a password, as one across the network does.
TEST_F(CupsPrinting, AQueueThatAsksForAPasswordIsPermissionDenied) {
  restart_server({.server = "<Policy password>\n"
                            "  <Limit Create-Job Print-Job Send-Document Validate-Job>\n"
                            "    AuthType Basic\n    Require user somebody-else\n"
                            "  </Limit>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n"
                            "</Policy>\n",
                  .files = ""});
  PrinterListener printer_at;
  server->add_raw_queue("dock", printer_at.port());
  server->run("lpadmin -p dock -o printer-op-policy=password");
  TmuxSession tmux("cd " + shell_quote(work.string()) + " && CUPS_USER=dock-printing CUPS_SERVER=" +
                   shell_quote(server->socket()) + " " + shell_quote(to_queue_dock) + "; sleep 60");
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  tmux.type("1");
  tmux.press("Enter");
  type_field_values(tmux);
  ASSERT_TRUE(tmux.wait_for_text("Permission denied in module QRV100", std::chrono::milliseconds(5000)));
  for (const std::string& line : tmux.lines()) EXPECT_EQ(line.find("Password for"), std::string::npos) << line;
  EXPECT_TRUE(tmux.wait_for_text("Report saved to /"));
  EXPECT_EQ(saved_reports(work).size(), 1u);
  EXPECT_EQ(server->queued_jobs(), "");
  EXPECT_EQ(printer_at.connections(), 0);
}

// A server that hangs while its job waits: the wait ends with the timeout
// and the report saved; the job it could not cancel is named, since it may
// still print once the server is back.
TEST_F(CupsPrinting, AServerThatHangsIsATimeoutAndItsJobIsNamed) {
  PrinterListener printer_at(PrinterListener::Mode::stall);
  server->add_raw_queue("dock", printer_at.port());
  // A raw queue has no filter to wait for: the 4 s build shows it.
  RunningProgram running(printing_to_dock(to_queue_dock_quickly), one_report("n"), work.string());
  freeze_the_server_with_its_job();
  const auto frozen = std::chrono::steady_clock::now();
  const ProcessResult result = running.finish(std::chrono::seconds(60));
  const auto waited = std::chrono::steady_clock::now() - frozen;
  server->thaw();
  EXPECT_LT(waited, std::chrono::milliseconds(1000 + 4000 + 700 + 500))
      << "the next look, the timeout, the cancel that cannot go out";
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(ends_in_a_timeout_naming_the_job(result.output, "dock-1")) << result.output;
  EXPECT_EQ(saved_reports(work).size(), 1u);
  EXPECT_NE(server->queued_jobs().find("dock-1"), std::string::npos) << "the note is true";
}

// The job's own process hangs (stopped) while its job waits: silent for the
// timeout, it is as a printer that made no progress, and given up; the
// job it started is named, since it may still print.
TEST_F(CupsPrinting, AJobProcessThatHangsIsATimeoutAndItsJobIsNamed) {
  PrinterListener printer_at(PrinterListener::Mode::stall);
  server->add_raw_queue("dock", printer_at.port());
  RunningProgram running(printing_to_dock(to_queue_dock_quickly), one_report("n"), work.string());
  ASSERT_TRUE(server->await_printing()) << "the queue prints the job";
  const std::string job_process = command_output("pgrep -P " + std::to_string(running.pid()));
  ASSERT_FALSE(job_process.empty());
  ASSERT_EQ(kill(std::stoi(job_process), SIGSTOP), 0);
  const auto stopped = std::chrono::steady_clock::now();
  const ProcessResult result = running.finish(std::chrono::seconds(60));
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(4000 + 1000)) << "the timeout";
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(ends_in_a_timeout_naming_the_job(result.output, "dock-1")) << result.output;
  EXPECT_EQ(saved_reports(work).size(), 1u);
}

// A signal while the job waits on a server that hangs: the run ends by it
// within a second, the report saved and the clerk told where; the job,
// whole with the server, which cannot be reached to cancel it, is named,
// since it may still print.
TEST_F(CupsPrinting, ASignalWhileTheServerHangsActsAtOnce) {
  PrinterListener printer_at(PrinterListener::Mode::stall);
  server->add_raw_queue("dock", printer_at.port());
  RunningProgram running(printing_to_dock(), one_report("n"), work.string());
  freeze_the_server_with_its_job();
  // The job's process blocked on the hung server: its next look, or the
  // one the server was in the middle of answering when it hung (which no
  // queue of the server's shows).
  const std::string job_process = command_output("pgrep -P " + std::to_string(running.pid()));
  ASSERT_FALSE(job_process.empty());
  ASSERT_TRUE(await_polling(std::stoi(job_process))) << "the program waits on the server";
  ASSERT_EQ(kill(running.pid(), SIGTERM), 0);
  const auto signalled = std::chrono::steady_clock::now();
  const ProcessResult result = running.finish(std::chrono::seconds(60));
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::milliseconds(1500));
  server->thaw();
  EXPECT_EQ(result.signal, SIGTERM);
  const auto saved = saved_reports(work);
  ASSERT_EQ(saved.size(), 1u) << result.output;
  EXPECT_NE(result.output.find("Report saved to " + saved[0].string() + "\r\n" +
                               "Job dock-1 may still print: check the queue before printing the saved report\r\n"),
            std::string::npos)
      << result.output;
}

// A signal while the report waits for a server that hangs before it has
// the report: the run ends by it within a second, the report saved and the
// clerk told where.
class SignalBeforeTheServerHasTheReport : public CupsPrinting, public ::testing::WithParamInterface<int> {};

TEST_P(SignalBeforeTheServerHasTheReport, SavesItAndSaysSoWithinASecond) {
  PrinterListener printer_at;
  server->add_raw_queue("dock", printer_at.port());
  server->freeze();
  RunningProgram running(printing_to_dock(), one_report("n"), work.string());
  ASSERT_TRUE(server->await_a_waiting_client()) << "the program waits on the server";
  ASSERT_EQ(kill(running.pid(), GetParam()), 0);
  const auto signalled = std::chrono::steady_clock::now();
  const ProcessResult result = running.finish(std::chrono::seconds(60));
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::milliseconds(1500));
  server->thaw();
  EXPECT_EQ(result.signal, GetParam());
  const auto saved = saved_reports(work);
  ASSERT_EQ(saved.size(), 1u) << result.output;
  EXPECT_NE(result.output.find("Report saved to " + saved[0].string() + "\r\n"), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalBeforeTheServerHasTheReport, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& test_case) { return test_case.param == SIGTERM ? "term" : "hangup"; });

// The screen's text, a row that fills the width joined to the next as the
// terminal wrapped it.
std::string screen_text(const TmuxSession& tmux) {
  std::string text;
  for (const std::string& row : tmux.lines())
    text += row + (row.size() < static_cast<std::size_t>(screen_columns) ? "\n" : "");
  return text;
}

// The piped input that types what type_field_values types.
std::string typed_report() {
  std::string input = "1\n";
  for (std::size_t field = 1; field <= report_field_count; ++field) input += "v" + std::to_string(field) + "\n";
  return input + "n\n";
}

struct SignalMoment {
  const char* name;
  int signal;
  std::chrono::milliseconds after_enter;
  bool log_stuck = false;  // a system log of the test's own that takes nothing
};

// A signal that ends the run while its report waits in a stopped queue, on
// the clerk's terminal: whenever it comes after the last Enter, and whether
// or not the system log takes the failure, the clerk reads what became of
// the report before the run ends, within a second of the signal.
class SignalWhileTheQueueIsStopped : public CupsPrinting, public ::testing::WithParamInterface<SignalMoment> {};

TEST_P(SignalWhileTheQueueIsStopped, ShowsWhereTheReportIsSavedBeforeTheRunEnds) {
  PrinterListener printer_at;
  server->add_raw_queue("dock", printer_at.port());
  server->run("cupsdisable dock");
  std::string dock_command = "exec " + shell_quote(to_queue_dock);
  std::optional<OwnSystemLog> log;
  if (GetParam().log_stuck) {
    log.emplace(work / "log");
    if (const std::string why = log->why_no_namespace(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_GT(log->fill(), 0);
    dock_command = log->in_its_namespace(dock_command);
  }
  TmuxSession tmux("cd " + shell_quote(work.string()) + " && CUPS_SERVER=" + shell_quote(server->socket()) + " sh -c " +
                   shell_quote(dock_command) + "; echo $? > status; sleep 60");
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  const int dock = tmux.child_pid();
  ASSERT_GT(dock, 0);
  tmux.type("1");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for_text("Vendor Name"));
  type_field_values(tmux);
  std::this_thread::sleep_for(GetParam().after_enter);
  ASSERT_EQ(kill(dock, GetParam().signal), 0);
  const auto signalled = std::chrono::steady_clock::now();
  const bool ended = await_line_in(work / "status");
  const auto waited = std::chrono::steady_clock::now() - signalled;
  ASSERT_TRUE(ended) << "the run ends";
  EXPECT_LT(waited, std::chrono::milliseconds(1000 + 250)) << "a second, and the status file written";
  EXPECT_EQ(read_file(work / "status"), std::to_string(128 + GetParam().signal) + "\n") << "ended by the signal";
  const auto saved = saved_reports(work);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(without_times(read_file(saved[0])), without_times(device_file_print(typed_report())));
  const std::string screen = screen_text(tmux);
  EXPECT_NE(screen.find("\nReport saved to " + saved[0].string() + "\n"), std::string::npos)
      << "the clerk is told where:\n"
      << screen;
  EXPECT_EQ(server->queued_jobs(), "") << "no job left to print it twice";
  EXPECT_EQ(printer_at.connections(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Moments, SignalWhileTheQueueIsStopped,
    ::testing::Values(SignalMoment{"term_early", SIGTERM, std::chrono::milliseconds(500)},
                      SignalMoment{"hangup_early", SIGHUP, std::chrono::milliseconds(500)},
                      SignalMoment{"term_late", SIGTERM, std::chrono::milliseconds(3000)},
                      SignalMoment{"hangup_late", SIGHUP, std::chrono::milliseconds(3000)},
                      SignalMoment{"term_early_log_stuck", SIGTERM, std::chrono::milliseconds(500), true},
                      SignalMoment{"hangup_late_log_stuck", SIGHUP, std::chrono::milliseconds(3000), true}),
    case_name);
// clang-format on

// `docks` docks printing at once through one server at `address`: every
// report prints, once.
void expect_every_dock_prints_once(int docks, const std::string& address, const PrinterListener& printer_at,
                                   const fs::path& work) {
  std::vector<std::unique_ptr<RunningProgram>> sessions;
  for (int dock = 0; dock < docks; ++dock)
    sessions.push_back(std::make_unique<RunningProgram>(
        std::vector<std::string>{"/usr/bin/env", "CUPS_SERVER=" + address, to_queue_dock}, one_report("n"),
        work.string()));
  for (auto& session : sessions) {
    const ProcessResult result = session->finish(std::chrono::seconds(60));
    EXPECT_EQ(result.exit_status, 0) << result.output.substr(result.output.rfind("\r\n\r\n") + 4);
  }
  ASSERT_TRUE(printer_at.await_jobs(static_cast<std::size_t>(docks)));
  EXPECT_EQ(printer_at.jobs().size(), static_cast<std::size_t>(docks));
  EXPECT_TRUE(saved_reports(work).empty());
}

// A server holding as many active jobs as it takes (MaxJobs) refuses
// another: the dock waits, within its timeout, until the other client's job
// has printed, then prints its own.
TEST_F(CupsPrinting, AServerAtItsLimitOfJobsIsWaitedFor) {
  restart_server({.server = "MaxJobs 1\n", .files = ""});
  PrinterListener printer_at(PrinterListener::Mode::late);  // each job waits 2 s for the printer
  server->add_raw_queue("dock", printer_at.port());
  EXPECT_NE(server->run("echo other | lp -d dock -o raw").find("request id is dock-1 "), std::string::npos);
  EXPECT_NE(server->run("echo more | lp -d dock -o raw").find("Too many active jobs"), std::string::npos)
      << "the server at its limit";
  const ProcessResult result = print_with(to_queue_dock, one_report("n"));
  EXPECT_EQ(result.exit_status, 0) << result.output;
  ASSERT_TRUE(printer_at.await_jobs(2));
  EXPECT_EQ(printer_at.jobs()[0], "other\n");
  EXPECT_EQ(without_times(printer_at.jobs()[1]), without_times(device_file_print(one_report("n"))));
}

// Waiting in a queue is progress: ten docks at once on a printer that
// takes each job 2 s after it came, with a 4 s timeout, all print, each
// once, as the jobs ahead of each are done with.
TEST_F(CupsPrinting, AQueueOfDocksIsProgress) {
  PrinterListener printer_at(PrinterListener::Mode::late);
  server->add_raw_queue("dock", printer_at.port());
  std::vector<std::unique_ptr<RunningProgram>> sessions;
  for (int dock = 0; dock < 10; ++dock)
    sessions.push_back(
        std::make_unique<RunningProgram>(printing_to_dock(to_queue_dock_quickly), one_report("n"), work.string()));
  for (auto& session : sessions) {
    const ProcessResult result = session->finish(std::chrono::seconds(120));
    EXPECT_EQ(result.exit_status, 0) << result.output.substr(result.output.rfind("I am working"));
  }
  ASSERT_TRUE(printer_at.await_jobs(10));
  EXPECT_EQ(printer_at.jobs().size(), 10u);
  EXPECT_TRUE(saved_reports(work).empty());
}

// Two hundred docks printing at once through one server with its default
// limits (a hundred clients): every report prints, once.
TEST_F(CupsPrinting, TwoHundredDocksAtOnceAllPrint) {
  // Reached over IPP on TCP, as a print server of the warehouse's, at a
  // port in a network of the test's own.
  ASSERT_EQ(enter_network_of_its_own(), "");
  HeldPort free_port;
  const std::string address = "127.0.0.1:" + std::to_string(free_port.port());
  free_port.release();
  restart_server({.server = "Listen " + address + "\n", .files = ""});
  PrinterListener printer_at;
  server->add_raw_queue("dock", printer_at.port());
  expect_every_dock_prints_once(200, address, printer_at, work);  // twice the clients the server takes at once
}

// Docks on one host reach the local server through its Unix socket, whose
// queue of new connections (128) a burst fills: a connect then fails at
// once, and the dock waits for the busy server as it would over TCP.
TEST_F(CupsPrinting, TwoHundredFiftyDocksAtOnceThroughTheLocalSocketAllPrint) {
  PrinterListener printer_at;
  server->add_raw_queue("dock", printer_at.port());
  expect_every_dock_prints_once(250, server->socket(), printer_at, work);
}

// A job that leaves the server, once the server has it whole, while it
// waits for its printer (one that refuses the server's connections): how
// the program learns how it ended.
struct LeavingCase {
  const char* name;
  const char* server_settings;
  // What happens to the job once the server has it.
  std::function<void(CupsServer&)> happen;
  const char* message;
  const char* note;  // the failure report's last line, or ""
};

void PrintTo(const LeavingCase& leaving, std::ostream* out) { *out << leaving.name; }

class JobLeavingTheServer : public CupsPrinting, public ::testing::WithParamInterface<LeavingCase> {};

TEST_P(JobLeavingTheServer, IsNeverCalledPrintedWithoutEvidence) {
  restart_server({.server = GetParam().server_settings, .files = ""});
  const HeldPort refusing;
  server->add_raw_queue("dock", refusing.port());
  const auto started = std::chrono::steady_clock::now();
  RunningProgram running(printing_to_dock(), one_report("n"), work.string());
  ASSERT_TRUE(server->await_printing()) << "the job whole with the server";
  GetParam().happen(*server);
  ProcessResult result = running.finish(std::chrono::seconds(60));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "not the printer's timeout";
  const std::string note = GetParam().note;
  if (!note.empty()) {
    ASSERT_TRUE(result.output.ends_with(note + "\r\n")) << result.output;
    result.output.resize(result.output.size() - note.size() - 2);
  }
  expect_saved_failure(result, GetParam().message);
}

const std::string job_gone_without_a_word =
    "Job dock-1 is gone from the server without a word of how it ended: it may have printed; check the printer "
    "before printing the saved report";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Endings, JobLeavingTheServer,
    ::testing::Values(
        // Killed before it wrote the job down, and started again: it
        // knows neither the job nor the program's subscription. "Not
        // found" is no proof that it printed, nor that it did not.
        LeavingCase{"server_restarted_before_writing_it_down", "",
                    [](CupsServer& cups) { cups.crash(); cups.start(); },
                    "Device I/O error", job_gone_without_a_word.c_str()},
        // Cancelled, it will not print: nothing to cancel, nothing to note.
        LeavingCase{"cancelled_by_an_operator", "", [](CupsServer& cups) { cups.run("cancel -a dock"); },
                    "Device I/O error", ""},
        // Keeping no history, the server forgets a cancelled job at once;
        // the subscription's events say it was cancelled.
        LeavingCase{"cancelled_by_an_operator_without_history", "PreserveJobHistory Off\n",
                    [](CupsServer& cups) { cups.run("cancel -a dock"); }, "Device I/O error", ""},
        // Its queue deleted, its jobs purged with it: no queue to check.
        LeavingCase{"its_queue_deleted", "", [](CupsServer& cups) { cups.run("lpadmin -x dock"); },
                    "Device unavailable", ""}),
    case_name);
// clang-format on

// Killed before it wrote the dock's job down and started again, the server
// gives its number to the next job it takes, another client's, which
// prints at once. That is not the dock's job: with history kept or not,
// the dock's report is saved with the note that it may have printed.
class JobNumberGivenAgain : public CupsPrinting, public ::testing::WithParamInterface<const char*> {};

TEST_P(JobNumberGivenAgain, IsNotTheDocksJob) {
  restart_server({.server = GetParam(), .files = ""});
  const HeldPort refusing;
  server->add_raw_queue("dock", refusing.port());
  RunningProgram running(printing_to_dock(), one_report("n"), work.string());
  ASSERT_TRUE(server->await_printing()) << "the job whole with the server";
  // The job's process held still meanwhile, so that its next look finds
  // the other job under the number.
  const std::string job_process = command_output("pgrep -P " + std::to_string(running.pid()));
  ASSERT_FALSE(job_process.empty());
  const pid_t held = std::stoi(job_process);
  ASSERT_EQ(kill(held, SIGSTOP), 0);
  server->crash();
  server->start();
  PrinterListener taking;
  server->add_raw_queue("other", taking.port());
  EXPECT_NE(server->run("echo other | lp -d other -o raw").find("request id is other-1 "), std::string::npos);
  ASSERT_TRUE(taking.await_jobs(1));
  ASSERT_TRUE(await_condition([this] { return server->queued_jobs().empty(); })) << "the other job completed";
  ASSERT_EQ(kill(held, SIGCONT), 0);
  ProcessResult result = running.finish(std::chrono::seconds(60));
  ASSERT_TRUE(result.output.ends_with(job_gone_without_a_word + "\r\n")) << result.output;
  result.output.resize(result.output.size() - job_gone_without_a_word.size() - 2);
  expect_saved_failure(result, "Device I/O error");
}

INSTANTIATE_TEST_SUITE_P(History, JobNumberGivenAgain, ::testing::Values("", "PreserveJobHistory Off\n"),
                         [](const auto& test_case) { return std::string(*test_case.param ? "none" : "kept"); });

// libcups and what it loads are never the dock's: each report's job is a
// child's, which maps them while the job is in flight and is gone when the
// question comes.
TEST_F(CupsPrinting, LibcupsIsMappedOnlyByTheJobsOwnProcess) {
  PrinterListener printer_at(PrinterListener::Mode::late);  // the job waits 2 s for the printer
  server->add_raw_queue("dock", printer_at.port());
  TmuxSession tmux("cd " + shell_quote(work.string()) + " && CUPS_SERVER=" + shell_quote(server->socket()) + " " +
                   shell_quote(to_queue_dock) + "; sleep 60");
  ASSERT_TRUE(tmux.wait_for_text(" (Q) Quit"));
  const std::string dock = std::to_string(tmux.child_pid());
  const fs::path maps = "/proc/" + dock + "/maps";
  tmux.type("1");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for_text("Vendor Name"));
  type_field_values(tmux);
  await_the_job();
  const std::string children = command_output("pgrep -P " + dock);
  ASSERT_FALSE(children.empty()) << "the job's own process, while the job waits";
  EXPECT_NE(read_file("/proc/" + children.substr(0, children.find('\n')) + "/maps").find("libcups.so"),
            std::string::npos);
  EXPECT_EQ(read_file(maps).find("libcups"), std::string::npos) << "the dock, while its job prints";
  ASSERT_TRUE(tmux.wait_for_question());
  EXPECT_EQ(read_file(maps).find("libcups"), std::string::npos) << "the dock, once the report printed";
  EXPECT_EQ(command_output("pgrep -P " + dock), "") << "no process of the job's left";
  ASSERT_TRUE(printer_at.await_jobs(1));
  EXPECT_EQ(count_lines(printer_at.jobs()[0]), 132u);
}

// Killed outright while its job waits, the dock takes the job's process
// with it.
TEST_F(CupsPrinting, TheJobsProcessNeverOutlivesTheDock) {
  const HeldPort refusing;  // a printer that never answers: the job waits
  server->add_raw_queue("dock", refusing.port());
  RunningProgram running(printing_to_dock(), one_report("n"), work.string());
  await_the_job();
  const std::string children = command_output("pgrep -P " + std::to_string(running.pid()));
  ASSERT_FALSE(children.empty()) << "the job's own process";
  const pid_t child = std::stoi(children);
  ASSERT_EQ(kill(running.pid(), SIGKILL), 0);
  EXPECT_EQ(running.finish().signal, SIGKILL);
  EXPECT_TRUE(await_end_of(child, std::chrono::milliseconds(2000))) << "the job's process outlived the dock";
}

TEST_F(CupsPrinting, NoSuchDestinationIsUnavailable) {
  expect_saved_failure(print_with(to_queue_dock, one_report("n")), "Device unavailable");
}

TEST_F(CupsPrinting, NoDefaultDestinationIsUnavailable) {
  PrinterListener printer_at;
  server->add_raw_queue("elsewhere", printer_at.port());
  expect_saved_failure(print_with(to_default_queue, one_report("n")), "Device unavailable");
}

TEST_F(CupsPrinting, AServerThatIsNotThereIsUnavailable) {
  expect_saved_failure(print_with(to_queue_dock, one_report("n"), (work / "no-server.sock").string()),
                       "Device unavailable");
}

TEST_F(CupsPrinting, AStoppedQueueIsNotReady) {
  PrinterListener printer_at;
  server->add_raw_queue("dock", printer_at.port());
  server->run("cupsdisable dock");
  expect_saved_failure(print_with(to_queue_dock_quickly, one_report("n")), "Device timeout");
  EXPECT_EQ(printer_at.connections(), 0);
}

TEST_F(CupsPrinting, APrinterCupsCannotReachTimesOut) {
  const HeldPort refusing;
  server->add_raw_queue("dock", refusing.port());
  expect_saved_failure(print_with(to_queue_dock_quickly, one_report("n")), "Device timeout");
}

TEST_F(CupsPrinting, APrinterOutOfPaperSaysSo) {
  server->add_empty_printer_queue("dock");
  expect_saved_failure(print_with(to_queue_dock, one_report("n")), "Out of paper");
}

}  // namespace
}  // namespace qrv::testing
