// The C++ runtime is linked into the program, and its handler for an
// uncaught exception names the exception's type through the runtime's
// demangler before it aborts: 40 KiB of code that every run would map, for
// a message only a crash prints. This definition stands in for the
// demangler, so the linker leaves it out; such a message names the type as
// the compiler encoded it ("N3qrv8BreakKeyE").
#include <cstddef>

extern "C" char* __cxa_demangle(const char*, char*, std::size_t*, int* status) {
  constexpr int not_demangled = -2;  // the runtime's "not a valid name"
  if (status != nullptr) *status = not_demangled;
  return nullptr;
}
