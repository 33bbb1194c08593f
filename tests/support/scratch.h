// Files for tests: a fresh working folder per test, and reading files whole.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qrv::testing {

std::string read_file(const std::filesystem::path& path);

// The saved reports (".prn") in `folder`.
std::vector<std::filesystem::path> saved_reports(const std::filesystem::path& folder);

// An empty folder of the running test's own, named after it.
std::filesystem::path fresh_work_directory(const std::string& prefix);

}  // namespace qrv::testing
