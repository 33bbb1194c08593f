// A network printer on the loopback: a connection a report, and what a
// printer that is not there, or stops reading, means for the clerk.
#include "printer/socket_printer.h"

#include <gtest/gtest.h>

#include <thread>

#include "machine/steady_clock.h"
#include "printer/printer_errors.h"
#include "printer/printer_port.h"
#include "tests/printer_listener.h"
#include "tests/run_harness.h"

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
}

// A printer that has acknowledged every byte has the report, whether or not
// it closes its side, and however slowly it takes the bytes.
TEST_F(SocketPrinterTest, EveryByteAcknowledgedIsAReportTaken) {
  for (const auto mode : {PrinterListener::Mode::keep_open, PrinterListener::Mode::trickle}) {
    PrinterListener listener(mode);
    // The slow printer takes longer than the timeout to read it all, while
    // it acknowledges bytes all along.
    SocketPrinter printer = printer_at("127.0.0.1", listener.port(), std::chrono::seconds(2));
    const std::string report(16 * 1024, 'r');
    printer.write(report);
    EXPECT_NO_THROW(printer.end_report()) << (mode == PrinterListener::Mode::trickle ? "trickle" : "keep open");
    ASSERT_TRUE(listener.await_jobs(1));
    EXPECT_EQ(listener.jobs()[0], report);
  }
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
}

TEST_F(SocketPrinterTest, ARequestToEndAfterThePrinterTookEveryByteIsNoStop) {
  PrinterListener listener(PrinterListener::Mode::stall);
  SocketPrinter printer = printer_at("127.0.0.1", listener.port());
  printer.write("report\r\n");  // fits the stalled printer's buffer: acknowledged
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  end_requests.hold();
  end_requests.requested = true;
  EXPECT_NO_THROW(printer.end_report());
}

}  // namespace
}  // namespace qrv::testing
