/*
 * Turns a tune into square-wave samples and plays them on a background thread, while the caller
 * waits only for the tune's blocking part. A new tune first stops and joins the thread of the last
 * one, so two tunes never write to the device together. The thread looks at its stop token between
 * chunks, which keeps that join short.
 */
#include "sound/alsa_tones.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <future>
#include <system_error>

namespace qrv {

namespace {

constexpr unsigned wanted_rate = 44100;
constexpr std::int16_t amplitude = 8000;  // a speaker, not a siren
constexpr unsigned latency_us = 50'000;
constexpr std::size_t chunk_frames = 441;  // 10 ms between looks at the stop

void no_messages(const char*, int, const char*, int, const char*, ...) {}

snd_pcm_t* handle(void* pcm) { return static_cast<snd_pcm_t*>(pcm); }

std::size_t frames_of(std::chrono::microseconds length, unsigned rate) {
  // Adding half a million rounds to the nearest frame: 15 microseconds at 44100 is 661,500
  // millionths of a frame, which gives 1 where plain division gives 0.
  return static_cast<std::size_t>((length.count() * static_cast<long long>(rate) + 500'000) / 1'000'000);
}

}  // namespace

std::vector<std::int16_t> square_wave(const std::vector<Tone>& tune, unsigned rate) {
  std::vector<std::int16_t> samples;
  for (const Tone& tone : tune) {
    const std::size_t sounding = frames_of(tone.sound, rate);
    // At 441 Hz and a rate of 44100 the quotient is i / 50: frames 0-49 are high, 50-99 low, and
    // frame 100 starts the next period.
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
  snd_lib_error_set_handler(no_messages);
  snd_pcm_t* pcm = nullptr;
  // Opened without waiting: a card that is busy is no card. Playing then
  // waits for the card as usual.
  if (snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    snd_config_update_free_global();  // the configuration ALSA read is not needed again
    return nullptr;
  }
  // Blocking mode again, so that a write waits for room in the queue instead of returning at once.
  // The last 1 lets ALSA resample for a card that runs at another rate.
  if (snd_pcm_nonblock(pcm, 0) < 0 ||
      snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, wanted_rate, 1,
                         latency_us) < 0) {
    snd_pcm_close(pcm);
    snd_config_update_free_global();
    return nullptr;
  }
  return std::unique_ptr<AlsaPcm>(new AlsaPcm(pcm, wanted_rate));
}

std::unique_ptr<AlsaPcm> AlsaPcm::open_within(const char* device, std::chrono::milliseconds limit) {
  // Shared with the detached thread, so an open that finishes after the limit still has a place
  // for its result; the device is then closed when the last reference goes. The thread keeps only
  // the pointer `device`, so that string must outlive a late open.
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
  snd_pcm_close(handle(pcm_));
  snd_config_update_free_global();
}

void AlsaPcm::play(const std::vector<std::int16_t>& samples, std::stop_token stop) {
  snd_pcm_prepare(handle(pcm_));
  for (std::size_t at = 0; at < samples.size() && !stop.stop_requested();) {
    // With one channel a frame is one sample: 1000 samples go out as 441, 441 and 118 when each
    // write is taken whole.
    const std::size_t count = std::min(chunk_frames, samples.size() - at);
    const snd_pcm_sframes_t written = snd_pcm_writei(handle(pcm_), samples.data() + at, count);
    if (written < 0) {
      // Recovers from an underrun or a suspend; `at` has not moved, so the same chunk is tried
      // again. Other errors end the tune.
      if (snd_pcm_recover(handle(pcm_), static_cast<int>(written), 1) < 0) return;
      continue;
    }
    // A write may take fewer frames than offered, so only those taken are counted.
    at += static_cast<std::size_t>(written);
  }
  if (stop.stop_requested()) snd_pcm_drop(handle(pcm_));
  else snd_pcm_drain(handle(pcm_));
}

// The thread reaches pcm_ through `this`, so it must be over before the members go.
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
  // Taken before the samples are built, so the time spent building them counts towards the pause
  // instead of lengthening it.
  const auto start = clock_.now();
  auto samples = square_wave(tune, pcm_->rate());
  try {
    stream_ = std::jthread([this, samples](std::stop_token stop) { pcm_->play(samples, stop); });
  } catch (const std::system_error&) {
    pcm_->play(samples, std::stop_token{});  // no thread to be had: the whole tune plays in line
    return;
  }
  clock_.wait_until(start + blocking_part(tune), std::stop_token{});
}

}  // namespace qrv
