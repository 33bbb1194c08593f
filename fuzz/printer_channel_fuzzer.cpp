// Arbitrary printer items: no line over 80 bytes between CR LFs, no byte
// lost or added, and an item split only where the 80-column rule says.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "printer/printer_channel.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

class CapturePort final : public qrv::PrinterPort {
 public:
  void write(std::string_view bytes) override { taken += bytes; }
  void end_report() override {}
  void close() override {}
  std::string taken;
};

class NoSaver final : public qrv::ReportSaver {
 public:
  std::string save(const std::string&) override { return {}; }
};

class NoEndRequests final : public qrv::EndRequests {
 public:
  void hold() override {}
  bool request_held() override { return false; }
  void release() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CapturePort port;
  NoSaver saver;
  NoEndRequests end_requests;
  qrv::PrinterChannel channel(port, saver, end_requests);
  int column = 0;
  std::string item;
  for (std::size_t i = 0; i <= size; ++i) {
    // 0x00 ends an item, 0x01 ends an item and its line; others are text.
    const bool boundary = i == size || data[i] <= 1;
    if (!boundary) {
      item += static_cast<char>(data[i] < 0x20 ? data[i] + 0x20 : data[i] == 0x7F ? '~' : data[i]);
      continue;
    }
    const bool end_line = i < size && data[i] == 1;
    const std::size_t before = port.taken.size();
    channel.print(item, end_line, qrv::CallSite::here());
    std::string_view sent(port.taken.data() + before, port.taken.size() - before);

    const bool too_long = column != 0 && item.size() > static_cast<std::size_t>(qrv::printer_width - column);
    if (too_long) {  // a new line first; anywhere else a CR LF fails the checks below
      require(sent.starts_with("\r\n"));
      sent.remove_prefix(2);
      column = 0;
    }
    std::size_t taken = 0;
    while (taken < item.size()) {
      require(!sent.empty() && sent.front() == item[taken]);
      sent.remove_prefix(1);
      ++taken;
      if (++column == qrv::printer_width) {
        require(sent.starts_with("\r\n"));  // at once after the 80th column
        sent.remove_prefix(2);
        column = 0;
      }
    }
    if (end_line) {
      require(sent == "\r\n");
      column = 0;
    } else {
      require(sent.empty());
    }
    item.clear();
  }
  std::size_t line_start = 0;
  for (std::size_t at; (at = port.taken.find("\r\n", line_start)) != std::string::npos; line_start = at + 2)
    require(at - line_start <= static_cast<std::size_t>(qrv::printer_width));
  require(port.taken.size() - line_start <= static_cast<std::size_t>(qrv::printer_width));
  return 0;
}
