// A CUPS server of the bench's own, for measuring the CUPS build as it
// prints: a raw queue, the server's default, to a printer that takes every
// job at once ("take") or after 2 s ("late"). Prints the server's socket,
// then serves until its input closes.
// Usage: print_server FOLDER QUEUE [take|late] (needs root, as cupsd does).
#include <iostream>
#include <string>

#include "tests/support/cups_server.h"
#include "tests/support/printer_listener.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: print_server FOLDER QUEUE [take|late]\n";
    return 2;
  }
  const std::string queue = argv[2];
  const bool late = argc == 4 && std::string(argv[3]) == "late";
  qrv::testing::PrinterListener printer(late ? qrv::testing::PrinterListener::Mode::late
                                             : qrv::testing::PrinterListener::Mode::take);
  qrv::testing::CupsServer server(argv[1]);
  server.add_raw_queue(queue, printer.port());
  server.run("lpadmin -d " + queue);
  std::cout << server.socket() << std::endl;
  for (std::string line; std::getline(std::cin, line);) {}
}
