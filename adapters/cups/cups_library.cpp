#include "cups/cups_library.h"

namespace qrv {

const CupsLibrary* cups_library() {
  // Loaded on the first call, from any thread, and never let go: libcups
  // keeps state of its own that it cannot give back.
  static const auto* const loaded = new std::optional<LoadedLibrary<CupsLibrary>>(open_library<CupsLibrary>(
      "libcups.so.2", [](auto& library, auto& find) { return true QRV_CUPS_CALLS(QRV_FIND_CALL); }));
  return loaded->has_value() ? &**loaded : nullptr;
}

}  // namespace qrv
