// A network printer on the loopback: a connection a report, and what a
// printer that is not there, or stops reading, means for the clerk.
#include "printer/socket_printer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "machine/steady_clock.h"
#include "printer/printer_errors.h"
#include "printer/printer_port.h"
#include "printer/staggered_connect.h"
#include "tests/support/own_network.h"
#include "tests/support/printer_listener.h"
#include "tests/support/run_harness.h"

namespace qrv::testing {
namespace {

class SocketPrinterTest : public ::testing::Test {
 protected:
  SocketPrinter printer_at(const std::string& host, int port, std::chrono::seconds timeout = std::chrono::seconds(1)) {
    return SocketPrinter(NetworkPrinter{host, std::to_string(port)}, timeout, clock, end_requests);
  }
  PrinterCause cause_of(SocketPrinter& printer, const std::string& report = "report\r\n") {
    try {
      printer.write(report);
      printer.end_report();
    } catch (const PrinterFault& fault) {
      return fault.cause;
    }
    ADD_FAILURE() << "the printer did not fail";
    return PrinterCause::io_error;
  }

  SteadyClock clock;
  ScriptedEndRequests end_requests;
};

TEST_F(SocketPrinterTest, EachReportIsAConnectionOfItsOwn) {
  PrinterListener listener;
  SocketPrinter printer = printer_at("127.0.0.1", listener.port());
  printer.write("first ");
  printer.write("report\r\n");
  printer.end_report();
  printer.write("second report\r\n");
  printer.end_report();
  ASSERT_TRUE(listener.await_jobs(2));
  EXPECT_EQ(listener.jobs(), (std::vector<std::string>{"first report\r\n", "second report\r\n"}));
}

TEST_F(SocketPrinterTest, ARefusedConnectionIsUnavailable) {
  const HeldPort refusing;
  SocketPrinter printer = printer_at("127.0.0.1", refusing.port());
  EXPECT_EQ(cause_of(printer), PrinterCause::unavailable);
}

TEST_F(SocketPrinterTest, AnUnknownHostIsUnavailable) {
  SocketPrinter printer = printer_at("no-such-printer.invalid", 9100);
  EXPECT_EQ(cause_of(printer), PrinterCause::unavailable);
}

// A report larger than what a stalled printer's buffers take.
const std::string large_report(64 * 1024, 'x');

TEST_F(SocketPrinterTest, APrinterThatStopsReadingTimesOut) {
  PrinterListener listener(PrinterListener::Mode::stall);
  SocketPrinter printer = printer_at("127.0.0.1", listener.port());
  EXPECT_EQ(cause_of(printer, large_report), PrinterCause::not_ready);
  EXPECT_EQ(printer.report_fate_note(), "") << "bytes never sent cannot have printed";
}

// A printer that reads every byte and never closes, though it says it is
// there twice a second: its news keeps the wait going, but not past ten
// timeouts; every byte went to it, so it may have printed.
TEST_F(SocketPrinterTest, APrinterWithNewsWithoutEndIsGivenUpAfterTenTimeouts) {
  PrinterListener listener(PrinterListener::Mode::chatters);
  SocketPrinter printer = printer_at("127.0.0.1", listener.port());
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(cause_of(printer), PrinterCause::not_ready);
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, std::chrono::seconds(10)) << "its news is progress";
  EXPECT_LT(waited, std::chrono::seconds(11));
  EXPECT_EQ(printer.report_fate_note(),
            "The printer may have printed the whole report: check it before printing the saved report");
}

// A printer that reads the report to its end and closes its side in order
// has it, however slowly it takes the bytes: a slow printer is progress.
TEST_F(SocketPrinterTest, AnOrderlyCloseAfterTheEndIsTheReportPrinted) {
  for (const auto mode : {PrinterListener::Mode::take, PrinterListener::Mode::trickle}) {
    PrinterListener listener(mode);
    // The slow printer takes longer than the timeout to read it all, while
    // it acknowledges bytes all along.
    SocketPrinter printer = printer_at("127.0.0.1", listener.port(), std::chrono::seconds(2));
    const std::string report(16 * 1024, 'r');
    printer.write(report);
    EXPECT_NO_THROW(printer.end_report()) << (mode == PrinterListener::Mode::trickle ? "trickle" : "take");
    ASSERT_TRUE(listener.await_jobs(1));
    EXPECT_EQ(listener.jobs()[0], report);
    EXPECT_EQ(printer.report_fate_note(), "");
  }
}

// Every byte acknowledged by the printer's kernel, and no orderly close: a
// printer that never reads, keeps its side open, resets at the end or
// shuts its reading side may or may not have printed the report.
// The run fails, and says so.
TEST_F(SocketPrinterTest, WithoutAnOrderlyCloseTheReportMayHavePrinted) {
  struct Case {
    const char* name;
    PrinterListener::Mode mode;
    PrinterCause cause;
  };
  const std::string report = "report\r\n";  // fits any printer's buffer
  for (const Case& case_ : {Case{"never reads", PrinterListener::Mode::stall, PrinterCause::not_ready},
                            Case{"keeps its side open", PrinterListener::Mode::keep_open, PrinterCause::not_ready},
                            Case{"resets at the end", PrinterListener::Mode::reset_at_end, PrinterCause::io_error},
                            Case{"shuts reading", PrinterListener::Mode::shuts_reading, PrinterCause::io_error}}) {
    PrinterListener listener(case_.mode, 0, report.size());
    SocketPrinter printer = printer_at("127.0.0.1", listener.port());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(cause_of(printer, report), case_.cause) << case_.name;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << case_.name;
    EXPECT_EQ(printer.report_fate_note(),
              "The printer may have printed the whole report: check it before printing the saved report")
        << case_.name;
  }
}

// A printer that closed its side before the report's end says nothing of
// the report when it goes.
TEST_F(SocketPrinterTest, AClosedBeforeTheEndIsNoEvidence) {
  PrinterListener listener(PrinterListener::Mode::closes_first);
  SocketPrinter printer = printer_at("127.0.0.1", listener.port());
  printer.write("report\r\n");
  ASSERT_TRUE(listener.await_closed_first(1));
  ASSERT_EQ(listener.closed_first(), 1);
  EXPECT_THROW(printer.end_report(), PrinterFault);
  EXPECT_NE(printer.report_fate_note(), "");
}

// A printer that reads part of the report, shuts its side and closes with
// the rest unread: its kernel resets the connection just after the FIN,
// which is then no orderly close. Every byte went to it, so the report may
// have printed as far as the program can tell.
TEST_F(SocketPrinterTest, AFinThatAResetFollowsIsNoOrderlyClose) {
  const std::string report(1892, 'r');
  for (const std::size_t read : {std::size_t{700}, std::size_t{1800}}) {
    PrinterListener listener(PrinterListener::Mode::closes_unread, 0, read);
    SocketPrinter printer = printer_at("127.0.0.1", listener.port());
    printer.write(report);
    ASSERT_TRUE(listener.await_jobs(1)) << read;  // the printer has closed
    const auto started = std::chrono::steady_clock::now();
    try {
      printer.end_report();
      ADD_FAILURE() << "called printed after reading " << read << " bytes";
    } catch (const PrinterFault& fault) {
      EXPECT_EQ(fault.cause, PrinterCause::io_error) << read;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500)) << read;
    EXPECT_EQ(listener.jobs()[0].size(), read);
    EXPECT_EQ(printer.report_fate_note(),
              "The printer may have printed the whole report: check it before printing the saved report")
        << read;
  }
}

// Over a slow link (the test's own loopback, a token bucket of 2 kilobytes
// a second) the printer's FIN, sent before the program's FIN reached it,
// comes first, and its kernel's reset some 30 ms later: no orderly close,
// while a printer that reads the report to its end still has it.
TEST_F(SocketPrinterTest, OverASlowLinkOnlyAFinWithoutAResetIsAnOrderlyClose) {
  if (const std::string why = enter_network_of_its_own(); !why.empty()) GTEST_SKIP() << why;
  // Each case on a bucket of its own, full: the report's segment passes at
  // once, the small ones after it at the bucket's rate.
  // Before the first case there is no bucket to delete: the status is not asked.
  const auto drop_bucket = [] {
    [[maybe_unused]] const int none_yet = std::system("tc qdisc del dev lo root 2> /dev/null");
  };
  const auto slow_loopback = [&] {
    drop_bucket();
    return std::system("tc qdisc add dev lo root tbf rate 16kbit burst 2000 latency 10s 2> /dev/null") == 0;
  };
  if (!slow_loopback()) GTEST_SKIP() << "the loopback cannot be slowed here (tc's tbf)";
  const std::string report(1892, 'r');
  struct Case {
    PrinterListener::Mode mode;
    std::size_t read;  // by a printer that reads part
    bool printed;
  };
  for (const Case& case_ :
       {Case{PrinterListener::Mode::take, 0, true}, Case{PrinterListener::Mode::closes_unread, 700, false},
        Case{PrinterListener::Mode::closes_unread, 1800, false}}) {
    ASSERT_TRUE(slow_loopback());
    PrinterListener listener(case_.mode, 0, case_.read);
    SocketPrinter printer = printer_at("127.0.0.1", listener.port(), std::chrono::seconds(5));
    printer.write(report);
    std::optional<PrinterCause> cause;
    try {
      printer.end_report();
    } catch (const PrinterFault& fault) {
      cause = fault.cause;
    }
    EXPECT_EQ(cause, case_.printed ? std::nullopt : std::optional(PrinterCause::io_error)) << case_.read;
    ASSERT_TRUE(listener.await_jobs(1));
    EXPECT_EQ(listener.jobs()[0].size(), case_.printed ? report.size() : case_.read);
  }
  drop_bucket();
}

TEST_F(SocketPrinterTest, APrinterThatResetsHalfWayHasNotPrintedIt) {
  PrinterListener listener(PrinterListener::Mode::reset_at_end, 0, 1000);
  SocketPrinter printer = printer_at("127.0.0.1", listener.port(), std::chrono::seconds(5));
  EXPECT_EQ(cause_of(printer, std::string(4 * 1024 * 1024, 'x')), PrinterCause::io_error);
  EXPECT_EQ(printer.report_fate_note(), "") << "bytes never sent cannot have printed";
}

// A printer's name with two addresses, the first a host that is down: the
// second is tried a quarter of a second later, well within the timeout.
TEST_F(SocketPrinterTest, AnAddressThatIsDownGivesWayToTheNext) {
  PrinterListener listener;
  const SilentHost down("127.0.0.2", listener.port());
  sockaddr_in addresses[2]{};
  addrinfo found[2]{};
  for (int i = 0; i < 2; ++i) {
    addresses[i].sin_family = AF_INET;
    addresses[i].sin_port = htons(static_cast<std::uint16_t>(listener.port()));
    inet_pton(AF_INET, i == 0 ? "127.0.0.2" : "127.0.0.1", &addresses[i].sin_addr);
    found[i] = addrinfo{0,
                        AF_INET,
                        SOCK_STREAM,
                        IPPROTO_TCP,
                        sizeof addresses[i],
                        reinterpret_cast<sockaddr*>(&addresses[i]),
                        nullptr,
                        i == 0 ? &found[1] : nullptr};
  }
  // Waiting on the first address alone would outlast the timeout.
  PrinterWait wait(std::chrono::seconds(2), clock, end_requests);
  const int connected = connect_staggered(found, wait, clock);
  ASSERT_GE(connected, 0);
  close(connected);
  EXPECT_TRUE(listener.await_jobs(1)) << "connected at the second address";
}

// The bytes a printer had not taken when it timed out are not sent later,
// when it reads again: the saved report is then the one whole copy.
TEST_F(SocketPrinterTest, WhatATimedOutPrinterHadNotTakenNeverReachesIt) {
  PrinterListener listener(PrinterListener::Mode::late);
  SocketPrinter printer = printer_at("127.0.0.1", listener.port());
  EXPECT_EQ(cause_of(printer, large_report), PrinterCause::not_ready);
  printer.close();
  ASSERT_TRUE(listener.await_jobs(1));
  EXPECT_LT(listener.jobs()[0].size(), large_report.size());
}

TEST_F(SocketPrinterTest, ARequestToEndKeepsAReportTheStalledPrinterDidNotTake) {
  PrinterListener listener(PrinterListener::Mode::stall);
  SocketPrinter printer = printer_at("127.0.0.1", listener.port());
  printer.write(large_report);
  end_requests.hold();
  end_requests.requested = true;
  EXPECT_THROW(printer.end_report(), PrinterStopped) << "the report is not the printer's";
  EXPECT_EQ(printer.report_fate_note(), "");
}

// Acknowledged by the kernel, not closed by the printer: a request to end
// the run stops the wait, and the report may have printed.
TEST_F(SocketPrinterTest, ARequestToEndAfterThePrinterTookEveryByteLeavesItUnknown) {
  PrinterListener listener(PrinterListener::Mode::stall);
  SocketPrinter printer = printer_at("127.0.0.1", listener.port());
  printer.write("report\r\n");  // fits the stalled printer's buffer
  ASSERT_TRUE(listener.await_senders_acknowledged());
  end_requests.hold();
  end_requests.requested = true;
  EXPECT_THROW(printer.end_report(), PrinterStopped);
  EXPECT_NE(printer.report_fate_note(), "");
}

}  // namespace
}  // namespace qrv::testing
