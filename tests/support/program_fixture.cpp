/*
 * Gives each test a fresh scratch folder to run the built program in, makes the input for a
 * report, and checks what the program printed, showed and saved. SetUp() names the printer path
 * without creating it, so a test decides what stands there.
 */
#include "tests/support/program_fixture.h"

#include <cstdlib>
#include <fstream>
#include <regex>

#include "tests/support/scratch.h"
#include "workflow/field_table.h"

namespace qrv::testing {

namespace fs = std::filesystem;

std::size_t count_lines(const std::string& bytes) {
  std::size_t lines = 0;
  // Steps past both bytes of each CR LF; an unterminated last line is not counted.
  for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  return lines;
}

std::string one_report(const std::string& answer, std::size_t value_length) {
  std::string input = "1\n";
  input += "Acme Fr\xc3\xa9ight\n";
  for (std::size_t field = 2; field <= report_field_count; ++field) {
    std::string value = "value " + std::to_string(field);
    // Pads but never cuts: with a `value_length` of 10, "value 2" becomes "value 2---". The first
    // field, given above, is not padded.
    value.resize(std::max(value.size(), value_length), '-');
    input += value + "\r\n";
  }
  return input + answer + "\n";
}

std::string without_times(const std::string& report) {
  static const std::regex stamp("(Report (Date|Time) : )[0-9:-]+");
  return std::regex_replace(report, stamp, "$1");
}

std::string ProgramTest::device_file_print(const std::string& input) const {
  const fs::path healthy = work / "healthy";
  fs::create_directories(healthy);
  { std::ofstream create(healthy / PRINTER_NAME); }
  EXPECT_EQ(run_program(program, input, healthy).exit_status, 0);
  return read_file(healthy / PRINTER_NAME);
}

void ProgramTest::SetUp() {
  work = fresh_work_directory("qrv-program");
  printer = work / PRINTER_NAME;
}

void ProgramTest::TearDown() {
  // symlink_status() does not follow links, so a printer that is a link is passed over.
  if (fs::is_regular_file(fs::symlink_status(printer))) {
    // A file a test made immutable; for others chattr fails, which is fine.
    [[maybe_unused]] const int status = std::system(("chattr -i '" + printer.string() + "' 2>/dev/null").c_str());
  }
  fs::remove_all(work);
}

void ProgramTest::expect_failure(const ProcessResult& result, const std::string& message,
                                 std::size_t report_lines) const {
  EXPECT_EQ(result.exit_status, 1);
  // `message` goes into the pattern as it stands, so regex characters in it keep their special
  // meaning.
  const std::regex ending("\r\n" + message +
                          " in module QRV100   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n"
                          "Report saved to (.*)\r\n$");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(result.output, match, ending)) << result.output;
  EXPECT_EQ(result.output.find("Would you like"), std::string::npos);
  const auto saved = saved_reports(work);
  // ASSERT leaves the function here, so saved[0] is read only when it exists.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].string(), match[1].str());
  EXPECT_TRUE(std::regex_match(saved[0].filename().string(), std::regex("damage-report-[0-9]{8}-[0-9]{6}\\.prn")));
  const std::string report = read_file(saved[0]);
  EXPECT_EQ(count_lines(report), report_lines);
  const std::string title = "                         VISIBLE DAMAGE REPORT\r\n";
  // The first and last finds differ only when the title occurs at least twice; with no title both
  // are npos, and the check fails too.
  EXPECT_NE(report.find(title), report.rfind(title)) << "two copies";
  EXPECT_TRUE(report.ends_with("\r\n\r\n"));
}

}  // namespace qrv::testing
