// The kiosk package's CUPS backend for a raw network printer (AppSocket):
// the program's own network printer, so that a queue's job is done only
// when the printer has closed the connection in order after the job's
// end. Any other ending fails the job, with the printer's message; the
// queue's error policy (abort-job, as qrv100-dock sets it) then ends the
// job and the queue goes on with the next one.
//
// Run by CUPS as "DEVICE-URI job-id user title copies options [file]"
// (DEVICE_URI in the environment); with no arguments it names itself for
// CUPS's list of devices.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "backend/device_uri.h"
#include "backend/job_sender.h"
#include "backend/termination_requests.h"
#include "machine/steady_clock.h"
#include "printer/socket_printer.h"

namespace {

// The exit statuses CUPS's backend interface defines (cups/backend.h).
constexpr int backend_ok = 0;
constexpr int backend_failed = 1;

// How often at most the printer's taking of the job is told to CUPS.
constexpr auto taken_bytes_interval = std::chrono::seconds(1);

// Tells CUPS how much of the job the printer has taken while it reads, as
// the queue's message: a slow printer's progress, which those waiting on
// the job see as news, where a job that only stays processing is none.
// Once the printer has taken the whole job, a sheet is counted (PAGE), so
// that those watching the job know the printer may have printed it, even
// if the job fails later for want of an orderly close.
void report_taken_bytes_to_cups(qrv::SocketPrinter& printer, qrv::MonotonicClock& clock) {
  printer.report_taken_bytes([&clock, told = std::optional<qrv::MonotonicClock::time_point>(), counted = false](
                                 std::uint64_t taken, std::uint64_t sent) mutable {
    if (taken == sent && !counted) {
      counted = true;
      std::cerr << "PAGE: 1 1" << std::endl;
    }
    const auto now = clock.now();
    if (told && now - *told < taken_bytes_interval) return;
    told = now;
    std::cerr << "INFO: The printer has taken " << taken << " of " << sent << " bytes" << std::endl;
  });
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace qrv;
  if (argc == 1) {
    std::cout << "network " << backend_scheme
              << " \"Unknown\" \"Raw network printer, done on its orderly close (Quorvane)\"\n";
    return backend_ok;
  }
  if (argc < 6 || argc > 7) {
    std::cerr << "Usage: " << backend_scheme << " job-id user title copies options [file]\n";
    return backend_failed;
  }
  const char* const uri = std::getenv("DEVICE_URI") != nullptr ? std::getenv("DEVICE_URI") : argv[0];
  const auto address = printer_of_device_uri(uri);
  if (!address) {
    std::cerr << "ERROR: " << uri << " is not " << backend_scheme << "://HOST[:PORT]\n";
    return backend_failed;
  }
  SteadyClock clock;
  TerminationRequests termination;
  SocketPrinter printer(*address, std::chrono::seconds(BACKEND_PRINTER_TIMEOUT), clock, termination);
  report_taken_bytes_to_cups(printer, clock);
  const JobOutcome outcome = send_job(printer, argc == 7 ? argv[6] : "", std::max(1, std::atoi(argv[4])));
  if (outcome.printed) return backend_ok;
  std::cerr << "ERROR: " << outcome.failure << "\n";
  return backend_failed;
}
