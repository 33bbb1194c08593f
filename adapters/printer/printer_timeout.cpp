/*
 * Turns the timeout's text into whole seconds within the allowed range, or into a refusal that
 * names the setting and the range.
 */
#include "printer/printer_timeout.h"

#include <charconv>

namespace qrv {

PrinterTimeout read_printer_timeout(std::string_view setting) {
  const std::string range = std::to_string(shortest_printer_timeout.count()) + " to " +
                            std::to_string(longest_printer_timeout.count()) + " seconds";
  const std::string quoted = "\"" + std::string(setting) + "\"";
  long long seconds = 0;
  // Parsing stops at the first character that is no digit: for "30s", `end` points at the "s", so
  // the setting is refused below.
  const auto [end, error] = std::from_chars(setting.data(), setting.data() + setting.size(), seconds);
  // Digits alone: no sign, no fraction, no unit.
  const bool digits = !setting.empty() && setting.front() != '-' && end == setting.data() + setting.size();
  // A number too big for long long is still a number, so it is refused as out of range instead.
  if (!digits && error != std::errc::result_out_of_range)
    return PrinterTimeout{std::nullopt, quoted + " is not a whole number of seconds (" + range + ")"};
  if (error == std::errc::result_out_of_range || seconds < shortest_printer_timeout.count() ||
      seconds > longest_printer_timeout.count())
    return PrinterTimeout{std::nullopt, std::string(setting) + " seconds is out of range (" + range + ")"};
  return PrinterTimeout{std::chrono::seconds(seconds), ""};
}

}  // namespace qrv
