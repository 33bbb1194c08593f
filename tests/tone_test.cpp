// The opening notes: their schedule, who plays which part, stopping, the
// console speaker, and the square wave written through ALSA's file plugin.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "sound/console_speaker.h"
#include "sound/silent_tone_player.h"
#include "sound/timed_tone_player.h"
#include "tests/support/scratch.h"
#ifdef QRV_HAVE_ALSA
#include "sound/alsa_tone_player.h"
#endif

namespace qrv::testing {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Time moves to each deadline at once; a deadline past `gate` waits until
// the waiter is stopped.
class InstantClock final : public MonotonicClock {
 public:
  // The default gate lies beyond every deadline, so no wait blocks; a smaller one is measured from
  // start_, the clock's first reading.
  explicit InstantClock(microseconds gate = microseconds::max()) : gate_(gate) {}
  time_point now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  bool wait_until(time_point deadline, std::stop_token stop) override {
    std::unique_lock lock(mutex_);
    // With a gate of 1'100'000 us the third note of "aca" still starts, at 1'026'400 us, but the
    // wait for its end at 1'476'100 us blocks here. The predicate stays false, so a stop request
    // is what ends the wait, and time is left where it was.
    if (duration_cast<microseconds>(deadline - start_) > gate_) {
      stopped_.wait(lock, stop, [] { return false; });
      return false;
    }
    // A deadline already passed must not turn the clock back, hence the maximum.
    now_ = std::max(now_, deadline);
    return !stop.stop_requested();
  }
  // Needs no lock: it reads only start_, which is const.
  microseconds since_start(time_point at) const { return duration_cast<microseconds>(at - start_); }

 private:
  std::mutex mutex_;
  std::condition_variable_any stopped_;
  const time_point start_{};
  time_point now_{};
  microseconds gate_;
};

// One change at the speaker. A hertz of 0 means silence, as silence() logs it so.
struct Switched {
  microseconds at;
  int hertz;
  std::thread::id thread;
  bool operator==(const Switched&) const = default;
};

// The log belongs to the caller and is held by reference, because the speaker is handed to the
// player and its entries are read after the player has gone.
class RecordingSpeaker final : public SwitchedSpeaker {
 public:
  RecordingSpeaker(InstantClock& clock, std::vector<Switched>& log) : clock_(clock), log_(log) {}
  void sound(int hertz) override { note(hertz); }
  void silence() override { note(0); }
  // Until `count` switches are logged, from whichever thread, or 5 s
  // have gone.
  void await_switches(std::size_t count) {
    std::unique_lock lock(mutex_);
    // The time limit keeps a player that stops short from hanging the test. Running out of time is
    // not reported here; the size checks in the tests catch it.
    switched_.wait_for(lock, 5s, [&] { return log_.size() >= count; });
  }

 private:
  void note(int hertz) {
    {
      // The clock takes its own mutex inside this one. That order cannot deadlock, since the clock
      // does not call back into the speaker.
      std::lock_guard lock(mutex_);
      log_.push_back(Switched{clock_.since_start(clock_.now()), hertz, std::this_thread::get_id()});
    }
    switched_.notify_all();
  }
  InstantClock& clock_;
  std::vector<Switched>& log_;
  std::mutex mutex_;
  std::condition_variable switched_;
};

TEST(Tune, AcaIsACA) {
  const auto tune = parse_tune("aca");
  ASSERT_EQ(tune.size(), 3u);
  EXPECT_EQ(tune[0].hertz, 1760);
  EXPECT_EQ(tune[1].hertz, 1047);
  EXPECT_EQ(tune[2].hertz, 1760);
  for (const Tone& tone : tune) {
    EXPECT_EQ(tone.sound, 449'700us);
    EXPECT_EQ(tone.silence, 63'500us);
  }
  // Two notes and the one silence between them: 449'700 + 63'500 + 449'700. The silence after the
  // second note is left out.
  EXPECT_EQ(blocking_part(tune), 962'900us);
}

TEST(Tune, AnythingElseIsRejected) {
  for (const char* notes : {"b", "o4a", "a8", "t120a", "a c"})
    EXPECT_THROW(parse_tune(notes), std::invalid_argument) << notes;
}

// Plays "aca", lets `switches` happen, then ends the player: the log of all
// the speaker did.
std::vector<Switched> play_aca(InstantClock& clock, std::size_t switches) {
  // Declared outside the block below, so that it outlives the player and its thread, which write
  // to it up to the join.
  std::vector<Switched> log;
  auto speaker = std::make_unique<RecordingSpeaker>(clock, log);
  // Taken before the move, as the unique_ptr is empty afterwards. It may be used only while the
  // player lives.
  RecordingSpeaker& recorder = *speaker;
  {
    TimedTonePlayer player(std::move(speaker), clock);
    player.play("aca");
    // Without this wait the player could be ended before the third note has started or run out,
    // and the log would vary from run to run.
    recorder.await_switches(switches);
  }  // stopped and joined here
  return log;
}

TEST(TimedTones, ReturnsAsTheSecondNoteEndsAndTheThirdPlaysOn) {
  InstantClock clock;
  // Three notes give six switches, one on and one off for each.
  const std::vector<Switched> log = play_aca(clock, 6);
  const auto caller = std::this_thread::get_id();
  ASSERT_EQ(log.size(), 7u) << "six switches, then the silence at the end";
  const std::vector<Switched> caller_part(log.begin(), log.begin() + 4);
  // Played on the caller's thread: the call returned only after them.
  EXPECT_EQ(caller_part,
            (std::vector<Switched>{
                {0us, 1760, caller}, {449'700us, 0, caller}, {513'200us, 1047, caller}, {962'900us, 0, caller}}));
  // The third note starts one silence after the call has returned: 962'900 + 63'500. It ends
  // 449'700 later, at 1'476'100.
  EXPECT_EQ(log[4].at, 1'026'400us);
  EXPECT_EQ(log[4].hertz, 1760);
  EXPECT_NE(log[4].thread, caller) << "the third note sounds on by itself";
  EXPECT_EQ(log[5].at, 1'476'100us);
  EXPECT_EQ(log[5].hertz, 0);
}

TEST(TimedTones, TheEndOfTheRunStopsTheThirdNote) {
  // the third note never reaches its end
  InstantClock clock(1'100'000us);
  const std::vector<Switched> log = play_aca(clock, 5);  // ended while it sounds
  // How many silences the ending adds is left open; what counts is that the last entry is one.
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[4].hertz, 1760);
  EXPECT_EQ(log.back().hertz, 0);
}

TEST(SilentTones, KeepTheTunesPauseAndNothingMore) {
  InstantClock clock;
  const auto start = clock.now();
  SilentTonePlayer(clock).play("aca");
  EXPECT_EQ(clock.since_start(clock.now()) - clock.since_start(start), 962'900us);
}

// The console speaker only on a virtual console that takes KIOCSOUND.
TEST(ConsoleSpeaker, OnlyOnAVirtualConsole) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(open_console_speaker(slave), nullptr) << "a pseudo-terminal has no speaker";
  close(master);
  close(slave);
  const int null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
  EXPECT_EQ(open_console_speaker(null_device), nullptr);
  close(null_device);
  EXPECT_EQ(open_console_speaker(-1), nullptr);

  // O_NOCTTY keeps the console from becoming the test's controlling terminal.
  const int console = open("/dev/tty1", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (console < 0) GTEST_SKIP() << "no virtual console to sound here";
  auto speaker = open_console_speaker(console);
  if (!speaker) {
    close(console);
    GTEST_SKIP() << "the virtual console is not ours to sound";
  }
  speaker->sound(1760);
  speaker->silence();
  // The speaker goes before its descriptor is closed, so nothing it does at its end meets a closed
  // one.
  speaker.reset();
  close(console);
}

#ifdef QRV_HAVE_ALSA
std::size_t crossings(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
  std::size_t count = 0;
  // A zero sample counts as positive. The first comparison is between from and from + 1, so the
  // sample before the range plays no part.
  for (std::size_t i = from + 1; i < to; ++i) count += (samples[i - 1] < 0) != (samples[i] < 0);
  return count;
}

// The frequency of the square wave in [from, to) of 44100 Hz samples.
double frequency(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
  // A period has two crossings. One crossing more or less over a note of 19'832 samples shifts the
  // result by about 1.1 Hz, well inside the tolerance of 5.
  return crossings(samples, from, to) / 2.0 / (static_cast<double>(to - from) / 44100.0);
}

void expect_the_tune(const std::vector<std::int16_t>& samples) {
  const std::size_t note = 19'832;    // 449.7 ms at 44100 Hz
  const std::size_t silence = 2'800;  // 63.5 ms
  // The silence after the third note is part of the samples too: 3 * 22'632 = 67'896.
  ASSERT_EQ(samples.size(), 3 * (note + silence));
  const double expected[] = {1760, 1047, 1760};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t start = i * (note + silence);
    EXPECT_NEAR(frequency(samples, start, start + note), expected[i], 5.0) << "note " << i + 1;
    for (std::size_t s = start + note; s < start + note + silence; ++s) ASSERT_EQ(samples[s], 0);
  }
}

TEST(AlsaTones, SquareWaveOfTheTune) { expect_the_tune(square_wave(parse_tune("aca"), 44100)); }

// HOME pointed at `home` while it lives, then as it was.
class HomeFolder {
 public:
  explicit HomeFolder(const std::filesystem::path& home) {
    // The value is copied, because setenv may invalidate the pointer getenv gave. An unset HOME
    // stays nullopt, which the destructor tells apart from an empty one.
    if (const char* before = std::getenv("HOME")) before_ = before;
    setenv("HOME", home.c_str(), 1);
  }
  ~HomeFolder() {
    if (before_) setenv("HOME", before_->c_str(), 1);
    else unsetenv("HOME");
  }
  HomeFolder(const HomeFolder&) = delete;
  HomeFolder& operator=(const HomeFolder&) = delete;

 private:
  std::optional<std::string> before_;
};

TEST(AlsaTones, TheTuneReachesTheDefaultDevice) {
  const auto home = fresh_work_directory("qrv-alsa");
  const auto wav = home / "tune.wav";
  // ALSA's default device becomes a WAV file with a null device behind it, so no sound card is
  // needed. The temporary stream closes at the end of the statement, and the file is complete
  // before ALSA reads it.
  std::ofstream(home / ".asoundrc") << "pcm.!default { type file slave.pcm \"null\" file \"" << wav.string()
                                    << "\" format \"wav\" }\n";
  // Must come before the open, when ALSA looks for .asoundrc under HOME.
  const HomeFolder home_for_alsa(home);
  auto pcm = AlsaPcm::open("default");
  ASSERT_NE(pcm, nullptr);
  ASSERT_EQ(pcm->rate(), 44100u);
  pcm->play(square_wave(parse_tune("aca"), pcm->rate()), std::stop_token{});
  // Closing the device finishes the WAV file; read earlier, it could be short.
  pcm.reset();
  const std::string bytes = read_file(wav);
  ASSERT_GT(bytes.size(), 44u);
  // The samples are 16-bit and follow a 44-byte WAV header.
  std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  expect_the_tune(samples);
  std::filesystem::remove_all(home);
}

TEST(AlsaTones, NoSuchDeviceIsNoPlayerAndNoMessage) {
  ::testing::internal::CaptureStderr();
  // ALSA's library prints its errors to stderr by default, so an empty capture shows that they
  // were kept from the clerk's screen.
  EXPECT_EQ(AlsaPcm::open("hw:97"), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}
#endif

}  // namespace
}  // namespace qrv::testing
