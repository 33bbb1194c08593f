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
  // One call a line.
  // clang-format off
  const bool complete =
      find("cupsAddOption", library.cupsAddOption) &&
      find("cupsCancelJob2", library.cupsCancelJob2) &&
      find("cupsCopyDestInfo", library.cupsCopyDestInfo) &&
      find("cupsCreateJob", library.cupsCreateJob) &&
      find("cupsDoRequest", library.cupsDoRequest) &&
      find("cupsEncryption", library.cupsEncryption) &&
      find("cupsFindDestDefault", library.cupsFindDestDefault) &&
      find("cupsFinishDocument", library.cupsFinishDocument) &&
      find("cupsFreeDestInfo", library.cupsFreeDestInfo) &&
      find("cupsFreeDests", library.cupsFreeDests) &&
      find("cupsFreeOptions", library.cupsFreeOptions) &&
      find("cupsGetDestMediaByName", library.cupsGetDestMediaByName) &&
      find("cupsGetDestMediaDefault", library.cupsGetDestMediaDefault) &&
      find("cupsGetNamedDest", library.cupsGetNamedDest) &&
      find("cupsGetOption", library.cupsGetOption) &&
      find("cupsLastError", library.cupsLastError) &&
      find("cupsServer", library.cupsServer) &&
      find("cupsSetPasswordCB2", library.cupsSetPasswordCB2) &&
      find("cupsStartDocument", library.cupsStartDocument) &&
      find("cupsUser", library.cupsUser) &&
      find("cupsWriteRequestData", library.cupsWriteRequestData) &&
      find("httpAssembleURIf", library.httpAssembleURIf) &&
      find("httpClose", library.httpClose) &&
      find("httpConnect2", library.httpConnect2) &&
      find("httpSetTimeout", library.httpSetTimeout) &&
      find("ippAddString", library.ippAddString) &&
      find("ippDelete", library.ippDelete) &&
      find("ippFindAttribute", library.ippFindAttribute) &&
      find("ippGetCount", library.ippGetCount) &&
      find("ippGetInteger", library.ippGetInteger) &&
      find("ippGetString", library.ippGetString) &&
      find("ippNewRequest", library.ippNewRequest) &&
      find("ippPort", library.ippPort) &&
      find("pwgMediaForLegacy", library.pwgMediaForLegacy) &&
      find("pwgMediaForPPD", library.pwgMediaForPPD) &&
      find("pwgMediaForPWG", library.pwgMediaForPWG);
  // clang-format on
  if (complete) return &library;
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
