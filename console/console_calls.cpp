/*
 * Passes the workflow's screen, keyboard and sound calls to the console of the run in progress.
 * Each goes through on_screen, which ends the current printer report and then lets on_console turn
 * a device failure into the run's failure at the call site. The date and time only read the clock,
 * so they leave a report open. A ServicesInUse must be alive during the calls.
 */
#include "console/console.h"

#include "console/endings.h"
#include "console/services.h"

namespace qrv {

namespace {

// A screen or keyboard operation: the report being printed is complete.
template <typename Operation>
auto on_screen(CallSite site, Operation operation) {
  // Comes first, so the report is ended even when the console operation then fails.
  ServicesInUse::current().printer.end_report();
  return on_console(site, operation);
}

}  // namespace

void clear_screen(CallSite site) {
  on_screen(site, [](Console& console) { console.clear_screen(); });
}

void set_color(int color, CallSite site) {
  on_screen(site, [color](Console& console) { console.set_color(color); });
}

void print_text(const Text& text, CallSite site) {
  on_screen(site, [&text](Console& console) { console.print_text(text); });
}

void print_line(const Text& text, CallSite site) {
  on_screen(site, [&text](Console& console) { console.print_line(text); });
}

Text read_line(const Text& prompt, bool stay_on_line, CallSite site) {
  return on_screen(site, [&](Console& console) { return console.read_line(prompt, stay_on_line); });
}

void play_tones(std::string_view notes, CallSite site) {
  on_screen(site, [notes](Console& console) { console.play_tones(notes); });
}

Text date_text() { return format_date(ServicesInUse::current().clock.now()); }

Text time_text() { return format_time(ServicesInUse::current().clock.now()); }

}  // namespace qrv
