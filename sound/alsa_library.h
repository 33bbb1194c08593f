// libasound, loaded at run time only when the notes need the sound card
// (most docks have a speaker or no sound at all), and unloaded when nothing
// uses it any more.
#pragma once

#include <alsa/asoundlib.h>

#include <memory>

namespace qrv {

class AlsaLibrary {
 public:
  // nullptr when libasound is not installed.
  static std::shared_ptr<const AlsaLibrary> load();
  ~AlsaLibrary();
  AlsaLibrary(const AlsaLibrary&) = delete;
  AlsaLibrary& operator=(const AlsaLibrary&) = delete;

  decltype(&snd_lib_error_set_handler) lib_error_set_handler = nullptr;
  decltype(&snd_pcm_open) pcm_open = nullptr;
  decltype(&snd_pcm_nonblock) pcm_nonblock = nullptr;
  decltype(&snd_pcm_set_params) pcm_set_params = nullptr;
  decltype(&snd_pcm_prepare) pcm_prepare = nullptr;
  decltype(&snd_pcm_writei) pcm_writei = nullptr;
  decltype(&snd_pcm_recover) pcm_recover = nullptr;
  decltype(&snd_pcm_drop) pcm_drop = nullptr;
  decltype(&snd_pcm_drain) pcm_drain = nullptr;
  decltype(&snd_pcm_close) pcm_close = nullptr;
  decltype(&snd_config_update_free_global) config_update_free_global = nullptr;

 private:
  explicit AlsaLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace qrv
