// The address a failure report names: the CRC-16/CCITT of the source file's
// base name and the line, pinned to known values, so that a change to the
// checksum, which would move every address clerks read out, is caught.
#include "contract/call_site.h"

#include <gtest/gtest.h>

#include "tests/support/named_case.h"

namespace qrv {
namespace {

struct SiteCase {
  const char* name;
  CallSite site;
  const char* address;
};

class FailureAddressOf : public ::testing::TestWithParam<SiteCase> {};

TEST_P(FailureAddressOf, IsTheNamesChecksumAndTheLine) { EXPECT_EQ(address_of(GetParam().site), GetParam().address); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sites, FailureAddressOf,
    ::testing::Values(
        // The published check value of CRC-16/CCITT (initial FFFF, no reflection).
        SiteCase{"check_string", {"123456789", 1}, "29B1:0001"},
        SiteCase{"empty_name", {"", 0}, "FFFF:0000"},
        SiteCase{"printed_report", {"workflow/printed_report.cpp", 0x0A}, "1562:000A"},
        SiteCase{"whatever_the_folder", {"/usr/src/qrv100/workflow/printed_report.cpp", 0x0A}, "1562:000A"},
        SiteCase{"no_folder", {"printed_report.cpp", 0x0A}, "1562:000A"},
        SiteCase{"entry_form", {"workflow/entry_form.cpp", 0xBEEF}, "75F5:BEEF"},
        SiteCase{"line_past_sixteen_bits", {"workflow/main_flow.cpp", 0x12345}, "FBE7:2345"}),
    testing::case_name);
// clang-format on

}  // namespace
}  // namespace qrv
