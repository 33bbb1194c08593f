#include "tests/support/run_harness.h"

#include <algorithm>

#include "charset/cp437_codec.h"
#include "keyboard/line_reader.h"
#include "machine/run_wiring.h"
#include "screen/stream_screen.h"
#include "workflow/field_table.h"
#include "workflow/workflow.h"

namespace qrv::testing {

std::optional<std::size_t> StringSource::read(char* buffer, std::size_t size) {
  // Ten bytes in chunks of 4 come as 4, 4 and 2, then 0 for the end of input.
  const std::size_t count = std::min({size, chunk_, bytes_.size() - position_});
  std::copy_n(bytes_.data() + position_, count, buffer);
  position_ += count;
  return count;
}

LocalTime ScriptedClock::now() const {
  // With two times, the readings are the first, the second and then the second again. The list
  // must not be empty, as size() - 1 would wrap around.
  const auto index = std::min<std::size_t>(static_cast<std::size_t>(reads_), times_.size() - 1);
  ++reads_;
  return times_[index];
}

void CapturedPrinter::write(std::string_view more) {
  ++writes;
  if (failed_) {
    ++writes_after_failure;
    return;
  }
  // With `fail_after` at 100 and 90 bytes held, a write of 20 keeps 10 and throws. A write that
  // ends exactly at 100 still succeeds, and the next one with any bytes fails.
  if (fail_after && bytes.size() + more.size() > *fail_after) {
    bytes.append(more.substr(0, *fail_after - bytes.size()));
    failed_ = true;
    // Set before the throw, so that the request is already there when the fault is caught.
    if (end_requested_with_failure) end_requests->requested = true;
    throw PrinterFault{cause};
  }
  bytes.append(more);
  if (end_requested_after && bytes.size() >= *end_requested_after) end_requests->requested = true;
  if (break_after && bytes.size() >= *break_after) {
    *break_pressed = true;
    break_after.reset();  // pressed once
  }
}

PlayedRun play_run_with(const RunSetup& setup) {
  const Cp437Codec codec("UTF-8");
  StringSink screen_bytes;
  StringSource input(setup.input);
  StreamScreen screen(screen_bytes, codec);
  ScriptedBreaks breaks;
  LineReader lines(input, codec, breaks);
  RecordingTones tones;

  // The first time is put in even without later ones, so the clock always has a reading.
  std::vector<LocalTime> times{setup.time};
  times.insert(times.end(), setup.later_times.begin(), setup.later_times.end());
  ScriptedClock clock(times);
  CapturedPrinter device;
  device.fail_after = setup.printer_fails_after;
  device.cause = setup.printer_cause;
  device.end_requested_after = setup.end_requested_after;
  device.end_requested_with_failure = setup.end_requested_with_failure;
  device.break_after = setup.break_after;
  device.break_pressed = &breaks.pending;
  ScriptedEndRequests end_requests;
  device.end_requests = &end_requests;
  RecordingSaver saver;

  RecordingLog log;
  log.screen = &screen_bytes;
  PlayedRun run;
  // Both the run and release() below can call this, so it fills `run` directly, through references
  // to locals that outlive those calls.
  end_requests.on_ending = [&] {
    run.screen_when_ended = screen_bytes.bytes();
    run.logged_when_ended = log.lines;
  };
  run.status = play_run_on({screen, lines, tones, nullptr, device, saver, end_requests, clock, log},
                           setup.workflow != nullptr ? setup.workflow : run_workflow);
  run.screen = screen_bytes.bytes();
  run.printed = device.bytes;
  run.saved = saver.saved;
  run.logged = log.lines;
  run.screen_when_logged = log.screen_when_logged;
  run.tunes = tones.played;
  run.printer_closes = device.closes;
  run.printer_writes_after_failure = device.writes_after_failure;
  // A request not yet acted on ends the run here and fills the *_when_ended fields, so
  // `ended_by_request` is read only afterwards.
  end_requests.release();
  run.ended_by_request = end_requests.ended_the_run;
  return run;
}

PlayedRun play_run_with_input(const std::string& input) {
  RunSetup setup;
  setup.input = input;
  return play_run_with(setup);
}

std::string report_input(const std::string& kind, const std::vector<std::string>& values, const std::string& answer) {
  std::string input = kind + "\n";
  for (const auto& value : values) input += value + "\n";
  return input + answer + "\n";
}

std::vector<std::string> sample_values() {
  // The samples by the field each is for, so that a field added anywhere
  // in the form leaves every other field its sample.
  static const std::vector<std::pair<TextMember, std::string>> samples = {
      {&DamageReport::vendor_name, "Acme Freight Supply"},
      {&DamageReport::vendor_number, "V-1001"},
      {&DamageReport::purchase_order_number, "PO-55821"},
      {&DamageReport::receipt_number, "R-7730"},
      {&DamageReport::invoice_number, "INV-90817"},
      {&DamageReport::carrier_name, "Northway Lines"},
      {&DamageReport::trailer_number, "TR-4410"},
      {&DamageReport::pro_number, "PRO-338812"},
      {&DamageReport::date_received, "12-22-2026"},
      {&DamageReport::product_description, "Steel shelving, 6 ft"},
      {&DamageReport::item_code, "SH-600"},
      {&DamageReport::amount_damaged, "3 cartons"},
      {&DamageReport::comments, "Crushed corner, forklift damage"},
      {&DamageReport::first_copy_to, "Receiving office"},
      {&DamageReport::second_copy_to, "Accounts payable"}};
  // One value a field of the form, whatever their number.
  std::vector<std::string> values;
  for (std::size_t field = 0; field < report_field_count; ++field) {
    // Compares member pointers, the first of each pair, so the order of the samples does not
    // matter. A field without a sample gets its number counted from 1: index 15 gives "value 16".
    const auto sample =
        std::ranges::find(samples, report_fields[field].value, &std::pair<TextMember, std::string>::first);
    values.push_back(sample != samples.end() ? sample->second : "value " + std::to_string(field + 1));
  }
  return values;
}

std::vector<std::string> crlf_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a", CR LF, CR LF, "b" gives "a", an empty line and "b"; empty lines in the middle are kept.
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

}  // namespace qrv::testing
