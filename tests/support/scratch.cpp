#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qrv::testing {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::filesystem::path> saved_reports(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".prn") found.push_back(entry.path());
  return found;
}

std::filesystem::path fresh_work_directory(const std::string& prefix) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = prefix + "-" + test->test_suite_name() + "-" + test->name();
  for (char& c : name)
    if (c == '/') c = '_';
  // Short enough for the sockets the tests make in it (at most 107 bytes
  // of path).
  name.resize(std::min<std::size_t>(name.size(), 48));
  // A folder made for this test alone: a name nobody else holds, even a
  // run of another checkout at the same time.
  std::string folder = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
  if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + folder);
  // Open to the other users the tests run as (cupsd's lp among them).
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
  return folder;
}

}  // namespace qrv::testing
