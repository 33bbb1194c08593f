// What the terminal named by TERM can do, from its terminfo entry: whether
// the screens can be drawn in place, how, and what its keys send. The
// drawing itself stays the renderer's.
#pragma once

namespace qrv {

struct TerminalDescription {
  // The cursor can be put anywhere (cup): the screens are drawn in place.
  // Without it they go out as plain text, as to a file.
  bool addresses_cursor = false;
  // Erases fill with the current background colour (bce).
  bool erases_in_color = false;
  // A scroll region can be set (csr).
  bool scroll_region = false;
  // At least the eight ANSI colours; without them the screens are drawn in
  // the terminal's own colours.
  bool colors = false;
  // Sixteen or more (colors#16): the bright ones have colours of their own.
  bool sixteen_colors = false;
  // Bold (bold), the intensity of a terminal without colours.
  bool bold = false;
  // The cursor can be hidden and shown again (civis, cnorm).
  bool hides_cursor = false;
  // No key of the terminal sends ESC [ P, which is what the Linux console
  // sends for Ctrl-Break: it can be taken as the break key.
  bool csi_p_is_break = false;
};

// The entry for `term` (TERM's value; null or empty when unset), read in a
// child process started at construction, so that the start goes on
// meanwhile. An unknown terminal, or one whose entry cannot be read in
// time, is one that can do none of it.
class TerminalDescriptionReading {
 public:
  explicit TerminalDescriptionReading(const char* term);
  ~TerminalDescriptionReading();
  TerminalDescriptionReading(const TerminalDescriptionReading&) = delete;
  TerminalDescriptionReading& operator=(const TerminalDescriptionReading&) = delete;

  // Waits for the description, once: at most a second, and no longer than
  // until a signal arrives (the break key among them); an entry not read
  // by then is no description.
  TerminalDescription take();

 private:
  const char* term_;
  int child_ = -1;
  int answer_ = -1;  // the pipe the child answers on
};

}  // namespace qrv
