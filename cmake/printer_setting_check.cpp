// The configure step's reading of the printer settings: the program's own
// reading, built and run before the program is, so that a setting the
// program could not print with stops the configure step.
// Usage: printer_setting_check PRINTER_DEVICE PRINTER_TIMEOUT
// Prints KIND;FOR_DOCKS;KIND_TEXT;SECONDS;FORMS (a CMake list; FORMS: the
// printer settings the program takes, in words), or what is wrong and
// exits 1.
#include <cstdio>
#include <string>

#include "printer/printer_address.h"
#include "printer/printer_timeout.h"

namespace {

struct Kind {
  const char* name;
  const char* text;
  bool for_docks;  // a package may print there
};

struct KindOf {
  Kind operator()(const qrv::DeviceFile& file) const {
    const bool device = file.path.starts_with("/dev/") && file.path.size() > 5;
    return {"device_file", "a device file", device};
  }
  Kind operator()(const qrv::CupsDestination& destination) const {
    return {"cups", destination.name.empty() ? "the default CUPS destination" : "a CUPS destination", true};
  }
  Kind operator()(const qrv::NetworkPrinter&) const { return {"socket", "a network printer (AppSocket)", true}; }
};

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
  std::printf("%s;%s;%s;%lld;%s", kind.name, kind.for_docks ? "TRUE" : "FALSE", kind.text,
              static_cast<long long>(timeout.seconds->count()), qrv::printer_setting_forms);
  return 0;
}
