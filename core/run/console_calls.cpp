/*
 * Forwards the workflow's console calls to the run's console. Each first completes the report
 * being printed, then lets a device failure become the run's failure at the caller's site. The
 * date and time texts touch neither printer nor screen, so a page can ask for them midway without
 * ending its report.
 */
#include "contract/console.h"
#include "device_interfaces/device_outcomes.h"
#include "run/run_services.h"

namespace qrv {

namespace {

// A screen or keyboard operation: the report being printed is complete.
template <typename Operation>
auto on_screen(CallSite site, Operation operation) {
  // Stays outside on_console: what end_report throws passes on unchanged, and the operation is
  // then not run.
  end_printed_report();
  return on_console(site, operation);
}

}  // namespace

void clear_screen(CallSite site) {
  on_screen(site, [](RunConsole& console) { console.clear_screen(); });
}

void set_color(int color, CallSite site) {
  on_screen(site, [color](RunConsole& console) { console.set_color(color); });
}

void print_text(const Text& text, CallSite site) {
  on_screen(site, [&text](RunConsole& console) { console.print_text(text); });
}

void print_line(const Text& text, CallSite site) {
  on_screen(site, [&text](RunConsole& console) { console.print_line(text); });
}

Text read_line(const Text& prompt, bool stay_on_line, CallSite site) {
  return on_screen(site, [&](RunConsole& console) { return console.read_line(prompt, stay_on_line); });
}

void play_tones(std::string_view notes, CallSite site) {
  on_screen(site, [notes](RunConsole& console) { console.play_tones(notes); });
}

Text date_text() {
  Services& services = ServicesInUse::current();
  // Kept for the next time_text, which uses it once and clears it; another date_text before that
  // replaces it.
  services.date_reading = services.clock.now();
  return format_date(*services.date_reading);
}

// The time of the date just shown, else of the clock now.
Text time_text() {
  Services& services = ServicesInUse::current();
  const LocalTime reading = services.date_reading ? *services.date_reading : services.clock.now();
  services.date_reading.reset();
  return format_time(reading);
}

}  // namespace qrv
