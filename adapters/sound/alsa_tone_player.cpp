#include "sound/alsa_tone_player.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <string>
#include <system_error>

namespace qrv {

namespace {

constexpr unsigned wanted_rate = 44100;
constexpr std::int16_t amplitude = 8000;  // a speaker, not a siren
constexpr unsigned latency_us = 50'000;
constexpr std::size_t chunk_frames = 441;  // 10 ms between looks at the stop

void no_messages(const char*, int, const char*, int, const char*, ...) {}

snd_pcm_t* handle(void* pcm) { return static_cast<snd_pcm_t*>(pcm); }

// Whether ALSA could sound here at all: a sound device, or a configuration
// of the user's or the system's (a plugin, a sound server). Without any,
// the library is not even loaded.
bool has_entries(const char* folder) {
  DIR* entries = opendir(folder);
  if (entries == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(entries))
    if (entry->d_name[0] != '.') found = true;
  closedir(entries);
  return found;
}

bool sound_card_configured() {
  if (has_entries("/dev/snd") || access("/etc/asound.conf", F_OK) == 0 || has_entries("/etc/alsa/conf.d") ||
      std::getenv("ALSA_CONFIG_PATH") != nullptr)
    return true;
  const char* home = std::getenv("HOME");
  return home != nullptr && access((std::string(home) + "/.asoundrc").c_str(), F_OK) == 0;
}

std::size_t frames_of(std::chrono::microseconds length, unsigned rate) {
  return static_cast<std::size_t>((length.count() * static_cast<long long>(rate) + 500'000) / 1'000'000);
}

}  // namespace

std::vector<std::int16_t> square_wave(const std::vector<Tone>& tune, unsigned rate) {
  std::vector<std::int16_t> samples;
  for (const Tone& tone : tune) {
    const std::size_t sounding = frames_of(tone.sound, rate);
    for (std::size_t i = 0; i < sounding; ++i) {
      // Half periods counted exactly: the pitch holds on average.
      const bool high = (i * 2 * static_cast<std::size_t>(tone.hertz) / rate) % 2 == 0;
      samples.push_back(high ? amplitude : static_cast<std::int16_t>(-amplitude));
    }
    samples.insert(samples.end(), frames_of(tone.silence, rate), 0);
  }
  return samples;
}

std::unique_ptr<AlsaPcm> AlsaPcm::open(const char* device) {
  std::shared_ptr<const AlsaLibrary> alsa = load_alsa();
  if (!alsa) return nullptr;
  alsa->snd_lib_error_set_handler(no_messages);
  snd_pcm_t* pcm = nullptr;
  // Opened without waiting: a card that is busy is no card. Playing then
  // waits for the card as usual.
  if (alsa->snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    alsa->snd_config_update_free_global();  // the configuration ALSA read is not needed again
    return nullptr;
  }
  if (alsa->snd_pcm_nonblock(pcm, 0) < 0 ||
      alsa->snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, wanted_rate, 1,
                               latency_us) < 0) {
    alsa->snd_pcm_close(pcm);
    alsa->snd_config_update_free_global();
    return nullptr;
  }
  return std::unique_ptr<AlsaPcm>(new AlsaPcm(std::move(alsa), pcm, wanted_rate));
}

std::unique_ptr<AlsaPcm> AlsaPcm::open_within(const char* device, std::chrono::milliseconds limit) {
  if (!sound_card_configured()) return nullptr;
  auto opened = std::make_shared<std::promise<std::unique_ptr<AlsaPcm>>>();
  auto result = opened->get_future();
  try {
    std::thread([opened, device] { opened->set_value(open(device)); }).detach();
  } catch (const std::system_error&) {
    return open(device);  // no thread to be had: opened in line
  }
  if (result.wait_for(limit) != std::future_status::ready) return nullptr;
  return result.get();
}

AlsaPcm::~AlsaPcm() {
  alsa_->snd_pcm_close(handle(pcm_));
  alsa_->snd_config_update_free_global();
}

void AlsaPcm::play(const std::vector<std::int16_t>& samples, std::stop_token stop) {
  alsa_->snd_pcm_prepare(handle(pcm_));
  for (std::size_t at = 0; at < samples.size() && !stop.stop_requested();) {
    const std::size_t count = std::min(chunk_frames, samples.size() - at);
    const snd_pcm_sframes_t written = alsa_->snd_pcm_writei(handle(pcm_), samples.data() + at, count);
    if (written < 0) {
      if (alsa_->snd_pcm_recover(handle(pcm_), static_cast<int>(written), 1) < 0) return;
      continue;
    }
    at += static_cast<std::size_t>(written);
  }
  if (stop.stop_requested()) alsa_->snd_pcm_drop(handle(pcm_));
  else alsa_->snd_pcm_drain(handle(pcm_));
}

AlsaTonePlayer::~AlsaTonePlayer() {
  if (stream_.joinable()) {
    stream_.request_stop();
    stream_.join();
  }
}

void AlsaTonePlayer::play(std::string_view notes) {
  const std::vector<Tone> tune = parse_tune(notes);
  if (stream_.joinable()) {
    stream_.request_stop();
    stream_.join();
  }
  const auto start = clock_.now();
  if (pcm_) {  // else the card was let go after the last tune: only the pause is kept
    auto samples = square_wave(tune, pcm_->rate());
    // The card and ALSA are let go as the notes end, with the thread.
    const std::shared_ptr<AlsaPcm> pcm(std::move(pcm_));
    try {
      stream_ = std::jthread([pcm, samples](std::stop_token stop) { pcm->play(samples, stop); });
    } catch (const std::system_error&) {
      pcm->play(samples, std::stop_token{});  // no thread to be had: the whole tune plays in line
      return;
    }
  }
  clock_.wait_until(start + blocking_part(tune), std::stop_token{});
}

}  // namespace qrv
