// The printer device against a stand-in for the system and its clock: busy
// ports, status bytes, driver flags and stalls that no real file produces
// on demand.
#include "printer/device_file_printer.h"

#include <linux/lp.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>

#include "printer/printer_errors.h"
#include "tests/support/named_case.h"

namespace qrv {
namespace {

// The device's world: its system calls, its clock (time moves only while
// the device waits for the printer) and the requests to end the run.
class FakeDeviceFileCalls final : public DeviceFileCalls, public MonotonicClock, public EndRequests {
 public:
  // Failed opens are counted too. The result has the same form as a write's: a descriptor, or
  // -errno where a test sets one.
  int open_device(const char*) override {
    ++opens;
    return open_result;
  }
  // Each write takes the next scripted result: a byte count (capped at what
  // was asked) or -errno; when the script is done, everything is taken.
  long write_some(int, const char* bytes, std::size_t size) override {
    // A full take stands unless the script still has entries, and each call uses up one entry,
    // errors included. With {3, -ENODEV} a write of "abcdef" gives 3, and the next call gets the
    // error whatever it asks for.
    long result = static_cast<long>(size);
    if (!writes.empty()) {
      result = writes.front();
      writes.pop_front();
    }
    // Errors and zero go back as scripted and add nothing to `taken`. A count is capped first
    // because append would otherwise read past the caller's bytes: a scripted 3 for a write of 1
    // takes 1.
    if (result > 0) {
      result = std::min(result, static_cast<long>(size));
      taken.append(bytes, static_cast<std::size_t>(result));
    }
    return result;
  }
  void close_device(int) override { ++closes; }
  PrinterDriver driver_of(int) override { return driver; }
  std::optional<int> flags_of(int) override { return flags; }
  // Only the order of the calls is kept; `flags` stays as the test set it, so flags_of does not
  // reflect the device's own change.
  void set_abort_on_error(int, bool abort) override { abort_calls.push_back(abort); }
  std::optional<int> status_of(int) override { return status; }
  void wait_writable(int, std::chrono::milliseconds limit) override {
    // Nothing sleeps: the whole limit passes on the fake clock at once, so a timeout of seconds is
    // reached by waits alone.
    ++waits;
    time += limit;
  }
  time_point now() override { return time; }
  bool wait_until(time_point deadline, std::stop_token) override {
    // The later of the two times is taken so that a deadline already past does not turn the clock
    // back.
    time = std::max(time, deadline);
    return true;
  }

  void hold() override {}
  bool request_held() override { return end_requested; }
  void release() override {}

  int open_result = 3;
  std::deque<long> writes;
  PrinterDriver driver = PrinterDriver::other;
  std::optional<int> flags;
  std::optional<int> status;
  std::vector<bool> abort_calls;
  std::string taken;
  int opens = 0;
  int closes = 0;
  int waits = 0;
  time_point time{};
  bool end_requested = false;
};

// Turns the expected exception into a value to compare. Only PrinterFault is caught, so another
// exception ends the test as a failure. A write that succeeds is marked as failed here, since the
// io_error returned after it could equal the cause the caller expects.
PrinterCause cause_of_writing(DeviceFilePrinter& device, std::string_view bytes) {
  try {
    device.write(bytes);
  } catch (const PrinterFault& fault) {
    return fault.cause;
  }
  ADD_FAILURE() << "the write did not fail";
  return PrinterCause::io_error;
}

TEST(DeviceFilePrinter, OpensOnTheFirstByteOnlyAndClosesOnce) {
  FakeDeviceFileCalls system;
  // One object plays all three parts, so the waits asked of it move the same clock the device
  // reads. It is declared before the device because the device's destructor can still call it.
  DeviceFilePrinter device("/dev/lp0", std::chrono::seconds(30), system, system, system);
  EXPECT_EQ(system.opens, 0);
  device.write("ab");
  device.write("cd");
  EXPECT_EQ(system.opens, 1);
  EXPECT_EQ(system.taken, "abcd");
  device.close();
  device.close();
  EXPECT_EQ(system.closes, 1);
}

TEST(DeviceFilePrinter, ABusyPortIsRefused) {
  FakeDeviceFileCalls system;
  system.open_result = -EBUSY;
  DeviceFilePrinter device("/dev/lp0", std::chrono::seconds(30), system, system, system);
  EXPECT_EQ(cause_of_writing(device, "x"), PrinterCause::permission_denied);
}

TEST(DeviceFilePrinter, ParallelPortReportsErrorsAtOnceAndGetsItsFlagsBack) {
  for (const bool abort_before : {false, true}) {
    FakeDeviceFileCalls system;
    system.driver = PrinterDriver::parallel;
    // LP_EXIST is set in both rounds, so LP_ABORT is the one bit that differs: the old setting has
    // to be picked out of the flags, not taken from their being nonzero.
    system.flags = LP_EXIST | (abort_before ? LP_ABORT : 0);
    {
      // The inner block ends the device's life without a call to close, so it is the destructor
      // that must put the flag back and close the port before the checks below.
      DeviceFilePrinter device("/dev/lp0", std::chrono::seconds(30), system, system, system);
      device.write("x");
    }
    EXPECT_EQ(system.abort_calls, (std::vector<bool>{true, abort_before}));
    EXPECT_EQ(system.closes, 1);
  }
}

TEST(DeviceFilePrinter, UsbPrinterGetsAbortOnEveryOpen) {
  FakeDeviceFileCalls system;
  system.driver = PrinterDriver::usb;
  DeviceFilePrinter device("/dev/usb/lp0", std::chrono::seconds(30), system, system, system);
  device.write("x");
  device.close();
  // A single call, with nothing put back at close, unlike the parallel port's two.
  EXPECT_EQ(system.abort_calls, std::vector<bool>{true});
}

struct StatusCase {
  const char* name;
  // The cases differ in three bits: 0x20 set gives out_of_paper, 0x10 missing gives not_ready
  // (0x88), and 0x08 missing gives fault (0x90). With 0x10 and 0x08 both set and 0x20 clear (0x98)
  // the status explains nothing, and the cause stays io_error.
  int status;
  PrinterCause cause;
};

class IoErrorStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(IoErrorStatus, IsRefinedByThePrinterStatus) {
  FakeDeviceFileCalls system;
  system.driver = PrinterDriver::parallel;
  system.status = GetParam().status;
  system.writes = {-EIO};
  DeviceFilePrinter device("/dev/lp0", std::chrono::seconds(30), system, system, system);
  EXPECT_EQ(cause_of_writing(device, "x"), GetParam().cause);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Status, IoErrorStatus,
    ::testing::Values(StatusCase{"paper_out", 0x80 | 0x20 | 0x10 | 0x08, PrinterCause::out_of_paper},
                      StatusCase{"off_line", 0x80 | 0x08, PrinterCause::not_ready},
                      StatusCase{"fault", 0x80 | 0x10, PrinterCause::fault},
                      StatusCase{"no_cause", 0x80 | 0x10 | 0x08, PrinterCause::io_error}),
    testing::case_name);
// clang-format on

TEST(DeviceFilePrinter, AnIoErrorOfAPlainFileIsNotRefined) {
  FakeDeviceFileCalls system;
  // A status of 0 lacks both 0x10 and 0x08, which on a parallel port would point to another cause.
  // The driver is left as `other`, so the status must not count.
  system.status = 0;
  system.writes = {-EIO};
  DeviceFilePrinter device("/tmp/file", std::chrono::seconds(30), system, system, system);
  EXPECT_EQ(cause_of_writing(device, "x"), PrinterCause::io_error);
}

TEST(DeviceFilePrinter, NoByteTakenForTheTimeoutIsNotReady) {
  FakeDeviceFileCalls system;
  // Far more refusals than the timeout needs. If the script ran out, the next write would take the
  // byte and the device would not fail.
  system.writes = std::deque<long>(1000, -EAGAIN);
  DeviceFilePrinter device("/dev/lp0", std::chrono::seconds(2), system, system, system);
  EXPECT_EQ(cause_of_writing(device, "x"), PrinterCause::not_ready);
  // The 20 waits fill the 2 s timeout, which makes them 100 ms each on average; the fake clock
  // makes the count exact.
  EXPECT_EQ(system.waits, 20);
}

TEST(DeviceFilePrinter, ARequestToEndStopsTheWaitForThePrinter) {
  FakeDeviceFileCalls system;
  // Two bytes go out before the printer stalls, so the request is met in the middle of a write and
  // "ab" stays taken.
  system.writes = {2, -EAGAIN};
  system.end_requested = true;
  DeviceFilePrinter device("/dev/lp0", std::chrono::seconds(30), system, system, system);
  EXPECT_THROW(device.write("abcd"), PrinterStopped);
  EXPECT_EQ(system.taken, "ab");
  EXPECT_EQ(system.waits, 0);
}

struct GoneCase {
  const char* name;
  std::deque<long> writes;
  PrinterCause cause;
};

class DeviceGoneAway : public ::testing::TestWithParam<GoneCase> {};

// Unplugged before any byte went out, nothing was printed; after, part of
// the report may be on paper.
TEST_P(DeviceGoneAway, IsUnavailableOnlyBeforeTheFirstByte) {
  FakeDeviceFileCalls system;
  system.driver = PrinterDriver::usb;
  system.writes = GetParam().writes;
  DeviceFilePrinter device("/dev/usb/lp0", std::chrono::seconds(30), system, system, system);
  EXPECT_EQ(cause_of_writing(device, "abcdef"), GetParam().cause);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Unplugged, DeviceGoneAway,
    ::testing::Values(GoneCase{"no_device_at_once", {-ENODEV}, PrinterCause::unavailable},
                      GoneCase{"no_address_at_once", {-ENXIO}, PrinterCause::unavailable},
                      GoneCase{"no_device_after_bytes", {3, -ENODEV}, PrinterCause::io_error},
                      GoneCase{"no_address_after_bytes", {3, -ENXIO}, PrinterCause::io_error}),
    testing::case_name);
// clang-format on

TEST(DeviceFilePrinter, SlowProgressIsNotATimeout) {
  FakeDeviceFileCalls system;
  // At 100 ms a wait, 15 waits are 1.5 s without a byte, under the 2 s timeout, while the five
  // rounds add up to 7.5 s. The write can succeed only if each byte taken starts the timeout
  // afresh.
  for (int i = 0; i < 5; ++i) {
    for (int wait = 0; wait < 15; ++wait) system.writes.push_back(-EAGAIN);
    system.writes.push_back(1);
  }
  // Five bytes are out by now. The interrupted call must be tried again, and the "f" then goes out
  // because the script is empty.
  system.writes.push_back(-EINTR);
  DeviceFilePrinter device("/dev/lp0", std::chrono::seconds(2), system, system, system);
  device.write("abcdef");
  EXPECT_EQ(system.taken, "abcdef");
}

}  // namespace
}  // namespace qrv
