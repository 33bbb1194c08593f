// A network printer on the loopback: a connection a report, and what a
// printer that is not there, or stops reading, means for the clerk.
#include <gtest/gtest.h>

#include "printer/printer_errors.h"
#include "printer/socket_printer.h"
#include "tests/printer_listener.h"
#include "tests/run_harness.h"

namespace qrv::testing {
namespace {

class SocketPrinterTest : public ::testing::Test {
 protected:
  SocketPrinter printer_at(const std::string& host, int port) {
    return SocketPrinter(NetworkPrinter{host, std::to_string(port)}, std::chrono::seconds(1), clock, end_requests);
  }
  PrinterCause cause_of(SocketPrinter& printer) {
    try {
      printer.write("report\r\n");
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
  SocketPrinter printer = printer_at("127.0.0.1", refusing_port());
  EXPECT_EQ(cause_of(printer), PrinterCause::unavailable);
}

TEST_F(SocketPrinterTest, AnUnknownHostIsUnavailable) {
  SocketPrinter printer = printer_at("no-such-printer.invalid", 9100);
  EXPECT_EQ(cause_of(printer), PrinterCause::unavailable);
}

TEST_F(SocketPrinterTest, APrinterThatStopsReadingTimesOut) {
  PrinterListener listener(PrinterListener::Mode::stall);
  SocketPrinter printer = printer_at("127.0.0.1", listener.port());
  EXPECT_EQ(cause_of(printer), PrinterCause::not_ready);
}

TEST_F(SocketPrinterTest, ARequestToEndStopsTheWaitButKeepsTheSentReport) {
  PrinterListener listener(PrinterListener::Mode::stall);
  SocketPrinter printer = printer_at("127.0.0.1", listener.port());
  printer.write("report\r\n");
  end_requests.hold();
  end_requests.requested = true;
  EXPECT_NO_THROW(printer.end_report()) << "every byte went out";
}

}  // namespace
}  // namespace qrv::testing
