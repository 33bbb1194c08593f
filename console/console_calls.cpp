#include "console/console.h"

#include "console/endings.h"
#include "console/services.h"

namespace qrv {

namespace {

// A console operation: the report being printed is complete by now, and a
// device failure becomes the run's failure at `site`.
template <typename Operation>
auto on_console(CallSite site, Operation operation) {
  Services& services = ServicesInUse::current();
  services.printer.end_report();
  try {
    return operation(services.console);
  } catch (const DeviceFailure& failure) {
    throw RunFailure{failure.message, site, {}};
  }
}

}  // namespace

void clear_screen(CallSite site) {
  on_console(site, [](Console& console) { console.clear_screen(); });
}

void set_color(int color, CallSite site) {
  on_console(site, [color](Console& console) { console.set_color(color); });
}

void print_text(const Text& text, CallSite site) {
  on_console(site, [&text](Console& console) { console.print_text(text); });
}

void print_line(const Text& text, CallSite site) {
  on_console(site, [&text](Console& console) { console.print_line(text); });
}

Text read_line(const Text& prompt, bool stay_on_line, CallSite site) {
  return on_console(site, [&](Console& console) { return console.read_line(prompt, stay_on_line); });
}

void play_tones(std::string_view notes, CallSite site) {
  on_console(site, [notes](Console& console) { console.play_tones(notes); });
}

Text date_text() { return format_date(ServicesInUse::current().clock.now()); }

Text time_text() { return format_time(ServicesInUse::current().clock.now()); }

}  // namespace qrv
