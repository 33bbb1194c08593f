/*
 * Checks that open_library yields a table of callable pointers when the library and all calls
 * listed for it are found, and otherwise nothing.
 */
#include "loading/loaded_library.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

// A call no library has.
extern "C" int qrv_call_no_library_has(int);

namespace qrv {
namespace {

// One list is expanded twice, into the struct's pointers and into the search that fills them, so
// the two cannot drift apart.
#define QRV_C_LIBRARY_CALLS(CALL) CALL(strlen) CALL(getpid)
struct CLibraryCalls {
  QRV_C_LIBRARY_CALLS(QRV_CALL_POINTER)
};

#define QRV_TOO_MANY_CALLS(CALL) CALL(strlen) CALL(qrv_call_no_library_has)
struct TooManyCalls {
  QRV_TOO_MANY_CALLS(QRV_CALL_POINTER)
};

TEST(LoadedLibrary, FindsEveryCallOfItsTable) {
  const auto libc = open_library<CLibraryCalls>(
      "libc.so.6", [](auto& library, auto& find) { return true QRV_C_LIBRARY_CALLS(QRV_FIND_CALL); });
  ASSERT_TRUE(libc.has_value());
  EXPECT_EQ(libc->strlen("dock"), 4u);
  EXPECT_EQ(libc->getpid(), getpid());
}

TEST(LoadedLibrary, IsNothingWithoutOneOfItsCalls) {
  // strlen alone would be found; the one missing call is enough to give no table.
  EXPECT_FALSE(open_library<TooManyCalls>("libc.so.6", [](auto& library, auto& find) {
                 return true QRV_TOO_MANY_CALLS(QRV_FIND_CALL);
               }).has_value());
}

TEST(LoadedLibrary, IsNothingWhereTheLibraryIsMissing) {
  EXPECT_FALSE(open_library<CLibraryCalls>("libqrv-not-installed.so.1", [](auto& library, auto& find) {
                 return true QRV_C_LIBRARY_CALLS(QRV_FIND_CALL);
               }).has_value());
}

}  // namespace
}  // namespace qrv
