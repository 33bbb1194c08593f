#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/report_file.h"
#include "tests/run_harness.h"

namespace qrv::testing {
namespace {

namespace fs = std::filesystem;

class ReportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = fs::temp_directory_path() /
                ("qrv-report-file-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory);
    fs::create_directories(directory);
  }
  void TearDown() override {
    fs::permissions(directory, fs::perms::owner_all);
    fs::remove_all(directory);
  }
  std::string contents(const std::string& name) const {
    std::ifstream in(directory / name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  fs::path directory;
  ScriptedClock clock{{{2026, 12, 24, 7, 5, 9, 0}}};
};

TEST_F(ReportFileTest, NamesTheFileByTheTimeAndNeverOverwrites) {
  ReportFile saver(clock, directory.string());
  EXPECT_EQ(saver.save("one\r\n"), "Report saved to damage-report-20261224-070509.prn");
  EXPECT_EQ(saver.save("two\r\n"), "Report saved to damage-report-20261224-070509-2.prn");
  EXPECT_EQ(saver.save("three\r\n"), "Report saved to damage-report-20261224-070509-3.prn");
  EXPECT_EQ(contents("damage-report-20261224-070509.prn"), "one\r\n");
  EXPECT_EQ(contents("damage-report-20261224-070509-3.prn"), "three\r\n");
}

TEST_F(ReportFileTest, SaysWhyItCouldNotSave) {
  ReportFile saver(clock, (directory / "missing").string());
  EXPECT_EQ(saver.save("x"), "Report could not be saved: No such file or directory");
}

}  // namespace
}  // namespace qrv::testing
