// The printer timeout as the build setting gives it: whole seconds without
// progress before a printer is reported as not ready. Read by the configure
// step, which fixes the value into the program.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qrv {

// From one second (a printer answers within it, or is away) to an hour:
// every wait of the program is bounded by it, and a clerk waits no longer.
constexpr std::chrono::seconds shortest_printer_timeout{1};
constexpr std::chrono::seconds longest_printer_timeout{3600};

struct PrinterTimeout {
  std::optional<std::chrono::seconds> seconds;
  std::string refusal;  // what is wrong, when there are no seconds
};

PrinterTimeout read_printer_timeout(std::string_view setting);

}  // namespace qrv
