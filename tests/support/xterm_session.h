// A real xterm on an X server of the test's own: keys typed into its window
// with xdotool, and its screen read back as text through its printer
// (Media Copy to a file).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/x_display.h"

namespace qrv::testing {

// Whether the X server, xterm and xdotool are installed.
bool xterm_available();

class XtermSession {
 public:
  // xterm, 80 x 25, with `options`, running `shell_command` with sh in
  // `folder`, where the session keeps its files. With `vt52`, xterm is
  // put into its VT52 mode before the command starts.
  XtermSession(const std::filesystem::path& folder, const std::vector<std::string>& options,
               const std::string& shell_command, bool vt52);
  XtermSession(const XtermSession&) = delete;
  XtermSession& operator=(const XtermSession&) = delete;

  void type(const std::string& text) const;
  void press(const std::string& key_name) const;  // X key names: Return, BackSpace
  // The screen's rows as text, as xterm prints them.
  std::vector<std::string> lines() const;
  // Until `ready` holds for the screen; false after ten seconds.
  bool wait_for(const std::function<bool(const std::vector<std::string>&)>& ready) const;

 private:
  std::filesystem::path folder_;
  bool vt52_;
  XDisplay display_;
  std::string window_;
};

}  // namespace qrv::testing
