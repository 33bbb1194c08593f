// What the program makes of the answers of a CUPS job's process: a child of
// the test's own, forked by the real job process, answers the report's first
// item with a fault.
#include "cups/cups_job_process.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "cups/cups_printer.h"
#include "machine/steady_clock.h"
#include "printer/printer_channel.h"
#include "tests/support/run_harness.h"

namespace qrv::testing {
namespace {

constexpr const char* child_note = "The job dock-7 was not printed";

// In the child, where a failed send is the program's to find.
void send_packet(int socket, char kind, std::string_view text = {}) {
  const std::string packet = kind + std::string(text);
  send(socket, packet.data(), packet.size(), MSG_NOSIGNAL);
}

// A child that starts job "dock-7" on the report's first item and answers
// it with a fault carrying `fault_text`; asked then to close, it says it is
// done. One the program gives up on is killed meanwhile.
CupsJobProcess::ChildWork child_answering_fault(std::string fault_text) {
  return [fault_text](int socket) {
    char request[64 * 1024];
    if (recv(socket, request, sizeof request, 0) <= 0) return;
    send_packet(socket, job_messages::job, "dock-7");
    send_packet(socket, job_messages::note, child_note);
    send_packet(socket, job_messages::fault, fault_text);
    if (recv(socket, request, sizeof request, 0) <= 0) return;
    send_packet(socket, job_messages::note, child_note);
    send_packet(socket, job_messages::done);
  };
}

struct Ending {
  std::string message;
  std::string saved_report_note;
  std::optional<std::string> saved;
};

// One report line through the channel to a job process with `child`.
Ending print_a_report(CupsJobProcess::ChildWork child) {
  SteadyClock clock;
  ScriptedEndRequests end_requests;
  RecordingSaver saver;
  CupsJobProcess job(std::move(child), std::chrono::seconds(5), clock, end_requests);
  PrinterChannel channel(job, saver, end_requests);
  channel.print("REPORT", true, CallSite::here());
  try {
    channel.end_report();
  } catch (const RunFailure& failure) {
    channel.close();
    return {failure.message, failure.saved_report_note, saver.saved};
  }
  ADD_FAILURE() << "the report printed";
  return {};
}

TEST(CupsJobAnswers, EachFailureCrossesAsItself) {
  for (const PrinterFailure& failure : printer_failures) {
    const Ending ending = print_a_report(child_answering_fault(std::string(1, failure.wire_byte)));
    EXPECT_EQ(ending.message, failure.message);
    EXPECT_EQ(ending.saved_report_note, std::string("Report saved to test.prn\r\n") + child_note) << failure.message;
    EXPECT_EQ(ending.saved, "REPORT\r\n") << failure.message;
  }
}

// An answer no failure has says the child is not understood: what the job
// did is unknown, so the clerk is told neither another failure nor that
// nothing printed, and the report is kept.
TEST(CupsJobAnswers, AFaultNoFailureHasIsAnUnknownOutcome) {
  // A failure's place in PrinterCause is no wire byte.
  const std::string place_of_a_failure(1, static_cast<char>(PrinterCause::fault));
  for (const std::string& fault_text : {std::string("\x7f"), std::string(), std::string("TT"), place_of_a_failure}) {
    const Ending ending = print_a_report(child_answering_fault(fault_text));
    EXPECT_EQ(ending.message, "Device I/O error");
    EXPECT_EQ(ending.saved_report_note, "Report saved to test.prn\r\n" + may_still_print_note("dock-7"));
    EXPECT_EQ(ending.saved, "REPORT\r\n");
  }
}

}  // namespace
}  // namespace qrv::testing
