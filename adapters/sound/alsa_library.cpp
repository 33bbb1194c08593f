/*
 * Moves a successfully opened library into shared ownership; the lambda's expression grows from
 * `true` by one lookup per listed call.
 */
#include "sound/alsa_library.h"

namespace qrv {

std::shared_ptr<const AlsaLibrary> load_alsa() {
  auto loaded = open_library<AlsaCalls>("libasound.so.2",
                                        [](auto& library, auto& find) { return true QRV_ALSA_CALLS(QRV_FIND_CALL); });
  if (!loaded) return nullptr;
  return std::make_shared<const AlsaLibrary>(std::move(*loaded));
}

}  // namespace qrv
