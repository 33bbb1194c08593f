/*
 * Loads libcups at most once and keeps the outcome, so a failed load is not tried again and later
 * calls get the same null.
 */
#include "printer/cups_library.h"

#include <dlfcn.h>

#include <mutex>
#include <type_traits>

namespace qrv {

namespace {

const CupsLibrary* load() {
  void* handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  static CupsLibrary library;
  // Each call by its name; all of them or none.
  const auto find = [handle](const char* name, auto& call) {
    call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(handle, name));
    return call != nullptr;
  };
#define QRV_FIND_CUPS_CALL(name) &&find(#name, library.name)
  // Expands to a chain of && that stops at the first call not found.
  const bool complete = true QRV_CUPS_CALLS(QRV_FIND_CUPS_CALL);
#undef QRV_FIND_CUPS_CALL
  if (complete) return &library;
  // Closed only on failure: the pointers in a complete table need the library to stay loaded.
  dlclose(handle);
  return nullptr;
}

}  // namespace

const CupsLibrary* cups_library() {
  static std::once_flag loaded;
  static const CupsLibrary* library = nullptr;
  std::call_once(loaded, [] { library = load(); });
  return library;
}

}  // namespace qrv
