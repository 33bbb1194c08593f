/*
 * Turns a tune into timed on and off switches, plays those of the first two notes in the calling
 * thread and hands the rest to a tail thread. A new tune first stops and joins the old tail, so
 * the two threads never use the speaker at once.
 */
#include "sound/timed_tone_player.h"

#include <system_error>

namespace qrv {

TimedTonePlayer::~TimedTonePlayer() { stop_tail(); }

void TimedTonePlayer::stop_tail() {
  if (!tail_.joinable()) return;
  tail_.request_stop();
  tail_.join();
  speaker_->silence();
}

bool TimedTonePlayer::perform(const std::vector<Switch>& switches, std::stop_token stop) {
  for (const Switch& step : switches) {
    if (!clock_.wait_until(step.at, stop)) return false;
    if (step.hertz > 0) speaker_->sound(step.hertz);
    else speaker_->silence();
  }
  return true;
}

void TimedTonePlayer::play(std::string_view notes) {
  const std::vector<Tone> tune = parse_tune(notes);
  stop_tail();
  std::vector<Switch> now_part;
  std::vector<Switch> tail_part;
  // Times add up from this one start, so a late wake-up does not push back the notes after it.
  auto at = clock_.now();
  for (std::size_t i = 0; i < tune.size(); ++i) {
    auto& part = i < 2 ? now_part : tail_part;  // the call returns as note 2 ends
    part.push_back(Switch{at, tune[i].hertz});
    at += tune[i].sound;
    part.push_back(Switch{at, 0});
    at += tune[i].silence;
  }
  perform(now_part, std::stop_token{});
  if (tail_part.empty()) return;
  try {
    tail_ = std::jthread([this, tail_part](std::stop_token stop) {
      if (!perform(tail_part, stop)) speaker_->silence();
    });
  } catch (const std::system_error&) {
    perform(tail_part, std::stop_token{});  // no thread to be had: the rest plays in line
  }
}

}  // namespace qrv
