// The built program through pipes, printing to files, FIFOs and real faulty
// devices at its printer path.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/named_case.h"
#include "tests/support/program_fixture.h"
#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"
#include "workflow/field_table.h"

namespace qrv::testing {
namespace {

namespace fs = std::filesystem;

// A page is 66 lines and a report is printed as two pages, so one report makes 132 lines. The same
// é is checked in two encodings: the page holds the single code page 437 byte 82, while the text
// shown on the program's output holds the two UTF-8 bytes C3 A9.
TEST_F(ProgramTest, PrintsTheReportOnAFileStandingInForThePrinter) {
  { std::ofstream create(printer); }
  const ProcessResult result = run(one_report("n"));
  EXPECT_EQ(result.exit_status, 0);
  const std::string page = read_file(printer);
  EXPECT_EQ(count_lines(page), 132u);
  EXPECT_NE(page.find("                         VISIBLE DAMAGE REPORT\r\n"), std::string::npos);
  EXPECT_NE(page.find("     Vendor Name         : Acme Fr\x82ight\r\n"), std::string::npos);
  EXPECT_NE(result.output.find("  Vendor Name           :  Acme Fr\xc3\xa9ight\r\n"), std::string::npos);
  EXPECT_TRUE(result.output.ends_with("  Would you like to create another report? n\r\n"));
  // With its output on a pipe, the program must write plain text without a single escape
  // character.
  EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
  // A report that went to the printer leaves no saved copy behind; the failing runs below look for
  // one.
  EXPECT_TRUE(saved_reports(work).empty());
}

// The locale of characters as the clerk's environment names it, read as the
// C library reads it: LC_ALL, else LC_CTYPE, else LANG. A Latin-1 locale is
// made for the test; the UTF-8 ones need not be installed.
struct LocaleCase {
  const char* name;
  // Goes into the shell command unquoted, so that one string can hold several assignments, and an
  // empty one adds no argument.
  const char* settings;  // for env, after every locale variable is unset
  bool latin1;           // typed and shown in Latin-1, else in UTF-8
};

// ProgramTest already is a gtest Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class LocaleOfCharacters : public ProgramTest, public ::testing::WithParamInterface<LocaleCase> {};

// One report is typed in under each environment. The encoding of the input and of the shown text
// follows the case, while the printed byte is the same in all of them.
TEST_P(LocaleOfCharacters, DecidesHowTypedAndShownTextIsRead) {
  { std::ofstream create(printer); }
  // The compiled locale stays in the test's own folder, and LOCPATH points the C library there, so
  // nothing is installed on the machine.
  const fs::path locales = work / "locales";
  fs::create_directory(locales);
  ASSERT_EQ(std::system(("localedef -i en_US -f ISO-8859-1 " + shell_quote((locales / "en_US.ISO-8859-1").string()) +
                         " > /dev/null 2>&1")
                            .c_str()),
            0)
      << "localedef needs the locales package";
  std::string input = one_report("n");
  // The scripted report is UTF-8. For a Latin-1 case the two bytes of é become the one byte E9.
  // The é must be in the input: if find returned npos, replace would throw out_of_range.
  if (GetParam().latin1) input.replace(input.find("\xc3\xa9"), 2, "\xe9");
  // All three variables are unset first, so that a locale of the machine running the test cannot
  // decide a case, above all the one that sets none.
  const ProcessResult result = run_shell("env -u LC_ALL -u LC_CTYPE -u LANG LOCPATH=" + shell_quote(locales.string()) +
                                             " " + GetParam().settings + " " + shell_quote(program),
                                         input, work);
  EXPECT_EQ(result.exit_status, 0);
  // The page is in code page 437 whatever the locale, so this check does not depend on the
  // parameter.
  EXPECT_NE(read_file(printer).find("     Vendor Name         : Acme Fr\x82ight\r\n"), std::string::npos);
  const std::string shown = GetParam().latin1 ? "Acme Fr\xe9ight" : "Acme Fr\xc3\xa9ight";
  EXPECT_NE(result.output.find("  Vendor Name           :  " + shown + "\r\n"), std::string::npos);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Environments, LocaleOfCharacters,
    ::testing::Values(LocaleCase{"all", "LC_ALL=en_US.ISO-8859-1", true},
                      LocaleCase{"lang", "LANG=en_US.ISO-8859-1", true},
                      LocaleCase{"ctype_before_lang", "LC_CTYPE=en_US.ISO-8859-1 LANG=C.UTF-8", true},
                      LocaleCase{"empty_all_passed_over", "LC_ALL= LANG=en_US.ISO-8859-1", true},
                      LocaleCase{"all_before_ctype", "LC_ALL=en_US.ISO-8859-1 LC_CTYPE=C.UTF-8", true},
                      LocaleCase{"utf8_not_installed", "LANG=xx_XX.UTF-8", false},
                      LocaleCase{"none", "", false}),
    case_name);
// clang-format on

// Whether the file was opened since the watch began.
class OpenWatch {
 public:
  // Without IN_NONBLOCK, opened() would block for as long as nobody opens the file.
  explicit OpenWatch(const fs::path& file) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(inotify_add_watch(fd_, file.c_str(), IN_OPEN), 0);
  }
  ~OpenWatch() { close(fd_); }
  // True if an open is waiting to be read. Reading takes the events off the queue, so a later call
  // tells of later opens. With none queued, read fails with EAGAIN and the answer is false.
  bool opened() const {
    char events[4096];
    return read(fd_, events, sizeof events) > 0;
  }

 private:
  int fd_;
};

TEST_F(ProgramTest, QuitPrintsNothingAndOpensNoPrinter) {
  { std::ofstream create(printer); }
  // The watch starts after the file was created above, so that open is not counted.
  const OpenWatch watch(printer);
  const ProcessResult result = run("q\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(result.output.ends_with(" (Q) Quit            \r\n\r\n q\r\n"));
  // This must come before read_file, which opens the file itself. The last check uses that very
  // open to show that the watch works, so the false here means something.
  EXPECT_FALSE(watch.opened());
  EXPECT_EQ(read_file(printer), "");
  EXPECT_TRUE(watch.opened()) << "the watch sees an open";
}

// The line of `source` (under the source root) that holds `statement`.
unsigned line_of(const std::string& source, const std::string& statement) {
  // The line is looked up while the test runs, so code may move within the source without an edit
  // here. The statement has to stand on one line, and the first line that holds it counts,
  // numbered from 1.
  std::ifstream in(fs::path(SOURCE_ROOT) / source);
  std::string line;
  for (unsigned number = 1; std::getline(in, line); ++number)
    if (line.find(statement) != std::string::npos) return number;
  // The 0 returned after this matches no line, so a statement that was reworded shows up as a
  // failure with its text.
  ADD_FAILURE() << statement << " not in " << source;
  return 0;
}

struct AddressCase {
  const char* name;
  const char* input;
  const char* message;
  const char* source;     // where the failed call is
  const char* statement;  // the call
  const char* module;     // the address's first half, the CRC-16/CCITT of the source's name
};

// "MMMM:LLLL": the module's half, and the call's line in upper-case hex.
std::string address_at(const char* module, unsigned line) {
  char text[16];
  std::snprintf(text, sizeof text, "%s:%04X", module, line);
  return text;
}

class FailureAddress : public ProgramTest, public ::testing::WithParamInterface<AddressCase> {};

// Each case's input takes the run as far as one call and makes that call fail. The expected
// address is worked out from the source text, so it also checks that the program reports the line
// of the call itself.
TEST_P(FailureAddress, NamesTheWorkflowCallThatFailed) {
  const AddressCase& failure = GetParam();
  const ProcessResult result = run(failure.input);
  const std::string address = address_at(failure.module, line_of(failure.source, failure.statement));
  EXPECT_NE(result.output.find(std::string(failure.message) + " in module QRV100   at address " + address + "\r\n"),
            std::string::npos)
      << result.output;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Calls, FailureAddress,
    ::testing::Values(AddressCase{"first_printer_line", "1\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nn\n",
                                  "Device unavailable", "core/workflow/printed_report.cpp",
                                  "for (int i = 0; i < count; ++i) printer_line();", "1562"},
                      AddressCase{"form_field", "1\nAcme\n", "Input past end of file",
                                  "core/workflow/entry_form.cpp", "read_line(Text(field.screen_prompt), true)", "75F5"},
                      AddressCase{"menu", "", "Input past end of file", "core/workflow/main_flow.cpp",
                                  "report.damage_kind = read_line(\" \");", "FBE7"}),
    case_name);
// clang-format on

TEST_F(ProgramTest, EndOfInputIsReported) {
  // The input answers the menu and one field and then ends, so the next question finds no line.
  const ProcessResult result = run("1\nAcme\n");
  EXPECT_EQ(result.exit_status, 1);
  // Only the form of the address is checked here, but the message must be the last thing written,
  // with its line end.
  EXPECT_TRUE(std::regex_search(
      result.output,
      std::regex("\r\nInput past end of file in module QRV100   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$")))
      << result.output;
}

struct DeviceCase {
  const char* name;
  const char* target;  // what the printer path links to
  const char* message;
};

class FaultyDevice : public ProgramTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(FaultyDevice, EndsWithItsMessageAndSavesTheReport) {
  if (std::string(GetParam().target) == "/proc/version" && geteuid() != 0)
    GTEST_SKIP() << "/proc/version refuses to open for writing but to root, which then gets EIO";
  // A symbolic link may point at a path that does not exist, which the missing_path case relies
  // on.
  fs::create_symlink(GetParam().target, printer);
  expect_failure(run(one_report("n")), GetParam().message);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Devices, FaultyDevice,
    ::testing::Values(DeviceCase{"missing_path", "/nonexistent/printer/lp0", "Device unavailable"},
                      DeviceCase{"directory", "/", "Device unavailable"},
                      DeviceCase{"full_device", "/dev/full", "Out of paper"},
                      DeviceCase{"io_error", "/proc/version", "Device I/O error"},
                      DeviceCase{"read_only_attribute", "/sys/kernel/uevent_seqnum",
                                 "Permission denied"}),
    case_name);
// clang-format on

TEST_F(ProgramTest, AnImmutableFileIsRefused) {
  { std::ofstream create(printer); }
  // The file must exist before it can be given the attribute. Once set, even root cannot open it
  // for writing.
  if (std::system(("chattr +i '" + printer.string() + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "chattr +i needs root and a file system that has it";
  expect_failure(run(one_report("n")), "Permission denied");
}

TEST_F(ProgramTest, APrinterThatStopsTakingBytesTimesOut) {
  ASSERT_EQ(mkfifo(printer.c_str(), 0600), 0);
  // Opening the read end with O_NONBLOCK succeeds before there is a writer. It comes before the
  // run so that the program finds a reader, one that takes nothing while the program runs.
  const int reader = open(printer.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // A pipe holds 64 KiB by default on Linux, which could take far more of the report before
  // stalling. One page fills early.
  ASSERT_GE(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  const auto started = std::chrono::steady_clock::now();
  const ProcessResult result = run(one_report("n", 200));  // more than the pipe holds
  const auto waited = std::chrono::steady_clock::now() - started;
  // Every field but the first padded to 200: three more lines each.
  expect_failure(result, "Device timeout", 132 + 2 * (report_field_count - 1) * 3);
  // The run has to sit out its wait; a sooner end would mean that it failed for another reason.
  EXPECT_GE(waited, std::chrono::seconds(2));
  char taken[8192];
  // The bytes outlive the program because this end stayed open. The buffer is twice the pipe's
  // size, so one read takes them all. More than 3840 are expected: a write under 256 bytes that no
  // longer fits leaves less than that free.
  const ssize_t count = read(reader, taken, sizeof taken);
  close(reader);
  // A pipe takes a write of one item whole or not at all.
  ASSERT_GT(count, 4096 - 256);
  const auto saved = saved_reports(work);
  ASSERT_EQ(saved.size(), 1u);
  // The saved copy must begin with the bytes that already went to the printer: it is the whole
  // report, not the rest of it.
  EXPECT_EQ(read_file(saved[0]).substr(0, static_cast<std::size_t>(count)),
            std::string(taken, static_cast<std::size_t>(count)));
}

}  // namespace
}  // namespace qrv::testing
