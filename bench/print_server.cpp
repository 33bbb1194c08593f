// A CUPS server of the bench's own, for measuring the CUPS build as it
// prints: a raw queue, the server's default, to a printer that takes every
// job. Prints the server's socket, then serves until its input closes.
// Usage: print_server FOLDER QUEUE (needs root, as cupsd does).
#include <iostream>
#include <string>

#include "tests/cups_server.h"
#include "tests/printer_listener.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: print_server FOLDER QUEUE\n";
    return 2;
  }
  const std::string queue = argv[2];
  qrv::testing::PrinterListener printer;
  qrv::testing::CupsServer server(argv[1]);
  server.add_raw_queue(queue, printer.port());
  server.run("lpadmin -d " + queue);
  std::cout << server.socket() << std::endl;
  for (std::string line; std::getline(std::cin, line);) {}
}
