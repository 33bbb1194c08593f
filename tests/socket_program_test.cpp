// The program built for a network printer (socket://127.0.0.1:PORT).
#include <gtest/gtest.h>

#include "tests/printer_listener.h"
#include "tests/program_fixture.h"

namespace qrv::testing {
namespace {

const std::string to_network_printer = SOCKET_BINARY;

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

TEST_F(SocketProgram, NoPrinterListeningIsUnavailable) {
  expect_failure(run_program(to_network_printer, one_report("n"), work.string()), "Device unavailable");
}

}  // namespace
}  // namespace qrv::testing
