/*
 * Opens libasound and fills a table of its function pointers, all or nothing: load() gives nullptr
 * if the library or one symbol is missing. The handle is closed when the last shared owner lets
 * go.
 */
#include "sound/alsa_library.h"

#include <dlfcn.h>

namespace qrv {

namespace {

template <typename Function>
bool find(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}

}  // namespace

std::shared_ptr<const AlsaLibrary> AlsaLibrary::load() {
  void* handle = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  // Owned from here on, so that the return for a missing symbol also closes the handle, through
  // the destructor. The constructor is private, which rules out make_shared.
  std::shared_ptr<AlsaLibrary> library(new AlsaLibrary(handle));
  AlsaLibrary& l = *library;
  const bool complete =
      find(handle, "snd_lib_error_set_handler", l.lib_error_set_handler) && find(handle, "snd_pcm_open", l.pcm_open) &&
      find(handle, "snd_pcm_nonblock", l.pcm_nonblock) && find(handle, "snd_pcm_set_params", l.pcm_set_params) &&
      find(handle, "snd_pcm_prepare", l.pcm_prepare) && find(handle, "snd_pcm_writei", l.pcm_writei) &&
      find(handle, "snd_pcm_recover", l.pcm_recover) && find(handle, "snd_pcm_drop", l.pcm_drop) &&
      find(handle, "snd_pcm_drain", l.pcm_drain) && find(handle, "snd_pcm_close", l.pcm_close) &&
      find(handle, "snd_config_update_free_global", l.config_update_free_global);
  if (!complete) return nullptr;
  return library;
}

AlsaLibrary::~AlsaLibrary() { dlclose(handle_); }

}  // namespace qrv
