// The configure step's reading of the printer settings: the program's own
// reading, built and run before the program is, so that a setting the
// program could not print with stops the configure step. Its answer is the
// one place that says what kind of printer a build is for and what follows
// from it: CMake links and compiles by it, and writes it into the build
// folder, where the package's rules, the bench and the tests read it.
// Usage: printer_setting_check PRINTER_DEVICE PRINTER_TIMEOUT
// Prints one NAME=VALUE line each (TRUE or FALSE for a yes or no):
//   DEVICE        the printer setting, as given
//   KIND          device_file, cups or socket
//   KIND_TEXT     the kind in words, for the configure summary
//   THROUGH_CUPS  the program prints through CUPS: the CUPS printer is
//                 linked in, and libcups is loaded when a report prints
//   FOR_DOCKS     a package may print there: a destination, a network
//                 printer or a device under /dev
//   IS_A_FILE     the printer is a file the program opens itself
//   SECONDS       the timeout in seconds
//   FORMS         the printer settings the program takes, in words
// or what is wrong, and exits 1.
#include <cstdio>
#include <string>

#include "printer/printer_address.h"
#include "printer/printer_timeout.h"

namespace {

struct Kind {
  const char* name;
  const char* text;
  bool through_cups;
  bool for_docks;
  bool is_a_file;
};

// A kind of printer is a row here, beside its reading
// (adapters/printer/printer_address.h) and the port the program prints
// through (wiring/machine/printer_port_for.cpp); the build, the package
// and the bench follow its row.
struct KindOf {
  Kind operator()(const qrv::DeviceFile& file) const {
    const bool device = file.path.starts_with("/dev/") && file.path.size() > 5;
    return {"device_file", "a device file", false, device, true};
  }
  Kind operator()(const qrv::CupsDestination& destination) const {
    return {"cups", destination.name.empty() ? "the default CUPS destination" : "a CUPS destination", true, true,
            false};
  }
  Kind operator()(const qrv::NetworkPrinter&) const {
    return {"socket", "a network printer (AppSocket)", false, true, false};
  }
};

const char* yes_or_no(bool answer) { return answer ? "TRUE" : "FALSE"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: printer_setting_check PRINTER_DEVICE PRINTER_TIMEOUT\n", stderr);
    return 2;
  }
  const qrv::PrinterSetting printer = qrv::read_printer_setting(argv[1]);
  const qrv::PrinterTimeout timeout = qrv::read_printer_timeout(argv[2]);
  if (!printer.address) {
    std::printf("PRINTER_DEVICE=%s: %s.\nThe printer is one of: %s.\n", argv[1], printer.refusal.c_str(),
                qrv::printer_setting_forms);
    return 1;
  }
  if (!timeout.seconds) {
    std::printf("PRINTER_TIMEOUT=%s: %s.\n", argv[2], timeout.refusal.c_str());
    return 1;
  }
  const Kind kind = std::visit(KindOf{}, *printer.address);
  std::printf("DEVICE=%s\nKIND=%s\nKIND_TEXT=%s\nTHROUGH_CUPS=%s\nFOR_DOCKS=%s\nIS_A_FILE=%s\nSECONDS=%lld\nFORMS=%s\n",
              argv[1], kind.name, kind.text, yes_or_no(kind.through_cups), yes_or_no(kind.for_docks),
              yes_or_no(kind.is_a_file), static_cast<long long>(timeout.seconds->count()), qrv::printer_setting_forms);
  return 0;
}
