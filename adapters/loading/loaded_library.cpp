#include "loading/loaded_library.h"

#include <dlfcn.h>

namespace qrv {

std::unique_ptr<LibraryHandle> LibraryHandle::open(const char* soname) {
  // Every call resolved now, and none of its names seen by other
  // libraries.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  return std::unique_ptr<LibraryHandle>(new LibraryHandle(handle));
}

LibraryHandle::~LibraryHandle() { dlclose(handle_); }

void* LibraryHandle::address_of(const char* name) const { return dlsym(handle_, name); }

}  // namespace qrv
