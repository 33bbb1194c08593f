// Settings fixed into the program when it is built.
#pragma once

#include <chrono>

namespace qrv {

struct BuildSettings {
  const char* printer_device;
  std::chrono::seconds printer_timeout;
};

const BuildSettings& build_settings();

}  // namespace qrv
