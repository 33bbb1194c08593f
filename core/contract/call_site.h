// Where in the source a service was called, for the failure report.
#pragma once

#include <string>

namespace qrv {

struct CallSite {
  const char* file;
  unsigned line;

  // As a default argument, this records the caller's file and line.
  static constexpr CallSite here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return CallSite{file, line};
  }
};

// "XXXX:XXXX": a 16-bit checksum of the source file's name and the line
// number, both in upper-case hexadecimal.
std::string address_of(const CallSite& site);

}  // namespace qrv
