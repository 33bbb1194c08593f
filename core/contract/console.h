// Console services: colour text on the PC's text screen (screen_size.h),
// line input from the keyboard, the speaker and the clock texts. A failed
// operation ends the run with the failure report, naming the call's place in
// the source.
#pragma once

#include <string_view>

#include "contract/call_site.h"
#include "contract/text.h"

namespace qrv {

// Blanks every row in the current colour; print position row 1, column 1.
void clear_screen(CallSite site = CallSite::here());
// Text colour 0-15, 16-31 blinking; the background is black.
void set_color(int color, CallSite site = CallSite::here());
void print_text(const Text& text, CallSite site = CallSite::here());
void print_line(const Text& text = {}, CallSite site = CallSite::here());
// Writes `prompt`, edits one line and returns it; a line end follows unless
// `stay_on_line`.
Text read_line(const Text& prompt, bool stay_on_line = false, CallSite site = CallSite::here());
void play_tones(std::string_view notes, CallSite site = CallSite::here());

// "MM-DD-YYYY" and "HH:MM:SS" of the local clock, read when called.
Text date_text();
Text time_text();

}  // namespace qrv
