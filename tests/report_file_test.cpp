/*
 * Checks how a report is saved to a file: the name taken from the clock, the file's permissions,
 * the choice of folder and the line returned to tell where the report went. Each test works in a
 * fresh folder of its own and on a fixed clock, so whole file names can be compared. The saver is
 * given its folders in order of preference, and the tests make some of them fail.
 */
#include "printer/report_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/run_harness.h"
#include "tests/support/scratch.h"

namespace qrv::testing {
namespace {

namespace fs = std::filesystem;

class ReportFileTest : public ::testing::Test {
 protected:
  void SetUp() override { directory = fresh_work_directory("qrv-report-file"); }
  void TearDown() override { fs::remove_all(directory); }
  std::string contents(const std::string& name) const { return read_file(directory / name); }

  fs::path directory;
  // Hour, minute and second have one digit each, so the expected 070509 also checks the zero
  // padding.
  ScriptedClock clock{{{2026, 12, 24, 7, 5, 9, 0}}};
};

TEST_F(ReportFileTest, NamesTheFileByTheTimeAndNeverOverwrites) {
  ReportFile saver(clock, {directory.string()});
  const std::string saved_to = "Report saved to " + directory.string() + "/damage-report-20261224-070509";
  EXPECT_EQ(saver.save("one\r\n"), saved_to + ".prn");
  // The clock stands still, so the second and third saves meet a name already taken and get a
  // number, counted from 2.
  EXPECT_EQ(saver.save("two\r\n"), saved_to + "-2.prn");
  EXPECT_EQ(saver.save("three\r\n"), saved_to + "-3.prn");
  EXPECT_EQ(contents("damage-report-20261224-070509.prn"), "one\r\n");
  EXPECT_EQ(contents("damage-report-20261224-070509-3.prn"), "three\r\n");
}

// Whatever the umask, the report is its owner's alone, and the owner can
// read it back to print it.
TEST_F(ReportFileTest, IsTheOwnersAloneWhateverTheUmask) {
  // The mask 0477 takes the owner's read bit too: a file created with mode 0600 would be left with
  // 0200. The check below therefore needs permissions that do not depend on the umask.
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0477}}) {
    const mode_t previous = umask(mask);
    ReportFile saver(clock, {directory.string()});
    const std::string line = saver.save("x");
    // The umask belongs to the whole process, so it is put back before the checks and the next
    // round.
    umask(previous);
    const fs::path saved = line.substr(std::string("Report saved to ").size());
    EXPECT_EQ(fs::status(saved).permissions(), fs::perms::owner_read | fs::perms::owner_write) << "umask " << mask;
    EXPECT_EQ(read_file(saved), "x");
  }
}

TEST_F(ReportFileTest, TakesTheNextFolderWhenOneFails) {
  fs::create_directory(directory / "second");
  ReportFile saver(clock, {(directory / "missing").string(), (directory / "second").string()});
  EXPECT_EQ(saver.save("x"),
            "Report saved to " + (directory / "second" / "damage-report-20261224-070509.prn").string());
  EXPECT_EQ(contents("second/damage-report-20261224-070509.prn"), "x");
}

TEST_F(ReportFileTest, SaysWhyTheFirstFolderFailedWhenAllFail) {
  // The temporary stream creates an empty regular file and closes it at once. Saving into it as a
  // folder fails for another reason than the missing folder does, so the message shows whose
  // reason is kept.
  std::ofstream(directory / "a file");
  ReportFile saver(clock, {(directory / "missing").string(), (directory / "a file").string()});
  EXPECT_EQ(saver.save("x"), "Report could not be saved: No such file or directory");
}

}  // namespace
}  // namespace qrv::testing
