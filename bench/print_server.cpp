// A CUPS server of the bench's own, for measuring the CUPS build as it
// prints: a raw queue, the server's default, to a printer that takes every
// job at once ("take") or after 2 s ("late"). Prints the server's socket,
// then answers each line "job N" on its input, once the printer has read
// job N (from 1) to its end, with the moment it did (CLOCK_MONOTONIC, in
// nanoseconds) and the path of a file holding the job's bytes; "none" when
// the job did not come within 20 s. Serves until its input closes.
// Usage: print_server FOLDER QUEUE [take|late] (needs root, as cupsd does).
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tests/support/cups_server.h"
#include "tests/support/printer_listener.h"

namespace {

// The answer to "job N".
std::string job_answer(const qrv::testing::PrinterListener& printer, std::size_t number, const std::string& folder) {
  if (number == 0 || !printer.await_jobs(number)) return "none";
  const std::string path = folder + "/job-" + std::to_string(number) + ".prn";
  std::ofstream(path, std::ios::binary) << printer.jobs()[number - 1];
  const auto ended = printer.job_ends()[number - 1].time_since_epoch();
  return std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(ended).count()) + " " + path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: print_server FOLDER QUEUE [take|late]\n";
    return 2;
  }
  const std::string folder = argv[1];
  const std::string queue = argv[2];
  const bool late = argc == 4 && std::string(argv[3]) == "late";
  qrv::testing::PrinterListener printer(late ? qrv::testing::PrinterListener::Mode::late
                                             : qrv::testing::PrinterListener::Mode::take);
  qrv::testing::CupsServer server(folder);
  server.add_raw_queue(queue, printer.port());
  server.run("lpadmin -d " + queue);
  std::cout << server.socket() << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream request(line);
    std::string word;
    std::size_t number = 0;
    if (request >> word >> number && word == "job") std::cout << job_answer(printer, number, folder) << std::endl;
  }
}
