// The case of a parameterised test that hands the code a string: its name,
// the string, and what should come of it; and the name each case's test is
// given.
#pragma once

#include <string>

namespace qrv::testing {

template <typename Expected>
struct InputCase {
  const char* name;  // the test's, as INSTANTIATE_TEST_SUITE_P names it
  std::string input;
  Expected expected;
};

// INSTANTIATE_TEST_SUITE_P's last argument: each case's test is named by
// the case's `name`.
inline constexpr auto case_name = [](const auto& test_case) { return std::string(test_case.param.name); };

}  // namespace qrv::testing
