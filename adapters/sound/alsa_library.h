// libasound, loaded at run time only when the notes need the sound card
// (most docks have a speaker or no sound at all), and unloaded when nothing
// uses it any more.
#pragma once

#include <alsa/asoundlib.h>

#include <memory>

#include "loading/loaded_library.h"

namespace qrv {

// The calls the sound card's notes make, each named once: CALL(name) for
// each.
#define QRV_ALSA_CALLS(CALL)      \
  CALL(snd_lib_error_set_handler) \
  CALL(snd_pcm_open)              \
  CALL(snd_pcm_nonblock)          \
  CALL(snd_pcm_set_params)        \
  CALL(snd_pcm_prepare)           \
  CALL(snd_pcm_writei)            \
  CALL(snd_pcm_recover)           \
  CALL(snd_pcm_drop)              \
  CALL(snd_pcm_drain)             \
  CALL(snd_pcm_close)             \
  CALL(snd_config_update_free_global)

// The calls as libasound declares them.
struct AlsaCalls {
  QRV_ALSA_CALLS(QRV_CALL_POINTER)
};

using AlsaLibrary = LoadedLibrary<AlsaCalls>;

// nullptr when libasound, or one of its calls, is missing.
std::shared_ptr<const AlsaLibrary> load_alsa();

}  // namespace qrv
