// What a locale's name says of its codec, without the locale.
#include "charset/locale_name.h"

#include <gtest/gtest.h>

namespace qrv::testing {
namespace {

TEST(LocaleName, SaysUtf8OnlyWhereNoLocaleCouldSayOtherwise) {
  const struct {
    const char* name;
    bool utf8;
  } cases[] = {
      {"", true},  // no variable set: the C locale
      {"C", true},
      {"POSIX", true},
      {"C.UTF-8", true},
      {"en_US.UTF-8", true},
      {"de_DE.utf8", true},
      {"sr_RS.UTF-8@latin", true},
      {"fr_FR.Utf_8", true},
      {"en_US", false},  // its codeset is the locale's own
      {"de_DE.ISO-8859-1", false},
      {"de_DE@euro", false},
      {"en_US.UTF-16", false},
      {"xx.utf8x", false},
      {"/opt/locales/en_US.UTF-8", false},  // files that alone tell
      {"C.", false},
  };
  for (const auto& c : cases) EXPECT_EQ(names_utf8_codec(c.name), c.utf8) << c.name;
}

}  // namespace
}  // namespace qrv::testing
