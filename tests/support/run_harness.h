// Plays whole runs in-process: scripted input lines, a fixed clock, a
// captured printer and captured screen text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device_interfaces/end_requests.h"
#include "device_interfaces/local_clock.h"
#include "device_interfaces/system_log.h"
#include "device_interfaces/tone_player.h"
#include "printer/printer_errors.h"
#include "printer/printer_port.h"
#include "printer/report_file.h"
#include "signals/break_requests.h"
#include "tty/byte_streams.h"

namespace qrv::testing {

class StringSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { bytes_ += bytes; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string bytes, std::size_t chunk = 4096) : bytes_(std::move(bytes)), chunk_(chunk) {}
  std::optional<std::size_t> read(char* buffer, std::size_t size) override;

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t position_ = 0;
};

// A clock that gives the times it is told, then stays at the last.
class ScriptedClock final : public LocalClock {
 public:
  explicit ScriptedClock(std::vector<LocalTime> times) : times_(std::move(times)) {}
  LocalTime now() const override;

 private:
  std::vector<LocalTime> times_;
  mutable int reads_ = 0;
};

// Requests to end the run, as a test makes them; `on_ending` is called
// where a request ends the run.
class ScriptedEndRequests final : public EndRequests {
 public:
  void hold() override { holding = true; }
  bool request_held() override { return holding && requested; }
  void release() override {
    holding = false;
    if (!requested || ended_the_run) return;
    ended_the_run = true;
    if (on_ending) on_ending();
  }
  bool requested = false;
  bool holding = false;
  bool ended_the_run = false;
  std::function<void()> on_ending;
};

// Takes bytes until `fail_after` bytes have gone, then fails with `cause`;
// once `end_requested_after` bytes have gone, or with the failure if
// `end_requested_with_failure`, a request to end the run comes, and once
// `break_after` have, the break key is pressed.
class CapturedPrinter final : public PrinterPort {
 public:
  void write(std::string_view bytes) override;
  void end_report() override {}
  void close() override { ++closes; }

  std::string bytes;
  std::optional<std::size_t> fail_after;
  std::optional<std::size_t> end_requested_after;
  bool end_requested_with_failure = false;
  ScriptedEndRequests* end_requests = nullptr;
  std::optional<std::size_t> break_after;
  bool* break_pressed = nullptr;
  PrinterCause cause = PrinterCause::io_error;
  int writes = 0;
  int writes_after_failure = 0;
  int closes = 0;

 private:
  bool failed_ = false;
};

class RecordingSaver final : public ReportSaver {
 public:
  std::string save(const std::string& bytes) override {
    saved = bytes;
    return "Report saved to test.prn";
  }
  std::optional<std::string> saved;
};

// The lines a run gave the system log; with `screen`, what it showed when
// the last line was given.
class RecordingLog final : public SystemLog {
 public:
  void note_failure(std::string_view line) override {
    lines.emplace_back(line);
    if (screen != nullptr) screen_when_logged = screen->bytes();
  }
  std::vector<std::string> lines;
  const StringSink* screen = nullptr;
  std::string screen_when_logged;
};

// Breaks asked for from outside the keyboard, when a test says so.
class ScriptedBreaks final : public BreakRequests {
 public:
  bool take() override { return std::exchange(pending, false); }
  bool pending = false;
};

class RecordingTones final : public TonePlayer {
 public:
  void play(std::string_view notes) override { played.emplace_back(notes); }
  std::vector<std::string> played;
};

struct PlayedRun {
  int status = -1;
  std::string screen;
  std::string printed;
  std::optional<std::string> saved;
  std::vector<std::string> logged;
  std::vector<std::string> tunes;
  int printer_closes = 0;
  int printer_writes_after_failure = 0;
  bool ended_by_request = false;
  std::string screen_when_logged;
  // When a request ended the run: the screen so far and the lines logged.
  std::string screen_when_ended;
  std::vector<std::string> logged_when_ended;
};

struct RunSetup {
  std::string input;
  LocalTime time{2026, 12, 24, 9, 30, 15, 0};
  std::vector<LocalTime> later_times;  // clock readings after the first
  std::optional<std::size_t> printer_fails_after;
  PrinterCause printer_cause = PrinterCause::io_error;
  std::optional<std::size_t> end_requested_after;  // printed bytes
  bool end_requested_with_failure = false;         // as the printer fails
  std::optional<std::size_t> break_after;          // printed bytes
  // the report workflow unless set
  void (*workflow)() = nullptr;
};

// Runs the workflow with `setup.input` as redirected standard input.
PlayedRun play_run_with(const RunSetup& setup);
PlayedRun play_run_with_input(const std::string& input);

// Input for one report: kind answer, the fields' values, the question answer.
std::string report_input(const std::string& kind, const std::vector<std::string>& values, const std::string& answer);
std::vector<std::string> sample_values();

// Lines split at CR LF (the last, unterminated part dropped if empty).
std::vector<std::string> crlf_lines(const std::string& bytes);

}  // namespace qrv::testing
