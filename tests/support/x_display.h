// An X server of the test's own (Xvfb, its display number the server's
// choice), the terminal emulators the tests start on it, and keys typed
// into their windows with xdotool.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qrv::testing {

// Whether the X server and xdotool are installed, and `emulator`.
bool x_display_available(const std::string& emulator);

class XDisplay {
 public:
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // `command` started on the display, going with the test however it ends;
  // the window titled `title` it opens, empty when none shows in ten
  // seconds.
  std::string open_window(const std::vector<std::string>& command, const std::string& title);

  void type(const std::string& window, const std::string& text) const;
  void press(const std::string& window, const std::string& key_name) const;  // X key names: Return, BackSpace

 private:
  // xdotool, for the display, as sh runs it.
  std::string xdotool() const;

  pid_t server_ = -1;
  std::vector<pid_t> clients_;
  std::string display_;
};

}  // namespace qrv::testing
