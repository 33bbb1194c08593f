/*
 * Helpers for tests that work with real files: a fresh folder for the running test, the saved
 * reports found in it, and a file's bytes.
 */
#include "tests/scratch.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qrv::testing {

std::string read_file(const std::filesystem::path& path) {
  // Binary mode keeps CR LF as written. A missing or empty file gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::filesystem::path> saved_reports(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  // Looks at this folder only, not at those below it, and in no particular order.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".prn") found.push_back(entry.path());
  return found;
}

std::filesystem::path fresh_work_directory(const std::string& prefix) {
  // Needs a running test: outside one there is no test info, and the pointer is null.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = prefix + "-" + std::to_string(getpid()) + "-" + test->test_suite_name() + "-" + test->name();
  // Names of parameterized tests contain slashes, which would otherwise become nested folders.
  for (char& c : name)
    if (c == '/') c = '_';
  const auto directory = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  return directory;
}

}  // namespace qrv::testing
