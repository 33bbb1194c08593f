/*
 * Breaks items into 80-column lines, sends them to the port at once and keeps a copy of the
 * report's bytes. From the first byte requests to end are held; after a failure or a stop, further
 * items are only collected. end_report then saves the copy and throws, leaving the requests held
 * until close, or forgets the bytes and releases the requests.
 */
#include "printer/printer_channel.h"

#include "device_interfaces/device_outcomes.h"

namespace qrv {

void PrinterChannel::print(std::string_view item, bool end_line, CallSite site) {
  std::string bytes;
  // At column 70 an item of 10 still fits, while one of 11 starts a new line. One longer than 80
  // is broken further by `put`.
  if (column_ != 0 && item.size() > static_cast<std::size_t>(printer_width - column_)) {
    bytes += "\r\n";
    column_ = 0;
  }
  auto put = [&](char byte) {
    bytes += byte;
    if (byte == '\r') column_ = 0;
    if (static_cast<unsigned char>(byte) < 0x20) return;
    // Breaking as soon as the line is full keeps column_ below 80 between bytes.
    if (++column_ == printer_width) {
      bytes += "\r\n";
      column_ = 0;
    }
  };
  for (const char byte : item) put(byte);
  if (end_line) {
    put('\r');
    put('\n');
  }
  send(bytes, site);
}

void PrinterChannel::send(const std::string& bytes, CallSite site) {
  if (bytes.empty()) return;  // an empty item is no byte: the device stays closed
  if (!holding_requests_) {
    end_requests_.hold();
    holding_requests_ = true;
  }
  // Kept before the write is tried, so the saved copy includes the item that failed.
  report_bytes_ += bytes;
  last_site_ = site;
  if (failure_ || asked_to_end_) return;
  if (end_requests_.request_held()) {
    stop_sending();
    return;
  }
  try {
    port_.write(bytes);
  } catch (const PrinterFault& fault) {
    failure_ = Failure{fault.cause, site};
    port_.close();
  } catch (const PrinterStopped&) {
    stop_sending();
  }
}

void PrinterChannel::stop_sending() {
  asked_to_end_ = true;
  port_.close();
}

void PrinterChannel::end_report() {
  if (holding_requests_ && !failure_ && !asked_to_end_) {
    try {
      port_.end_report();
    } catch (const PrinterFault& fault) {
      // The end of a report has no call site of its own, so the last item's is blamed.
      failure_ = Failure{fault.cause, last_site_};
      port_.close();
    } catch (const PrinterStopped&) {
      stop_sending();
    }
  }
  if (failure_) throw RunFailure{std::string(message_of(failure_->cause)), failure_->site, saved_report_note()};
  if (asked_to_end_) throw EndRequested{saved_report_note()};
  // Cleared first, because the release may end the run.
  report_bytes_.clear();
  release_requests();
}

std::string PrinterChannel::saved_report_note() {
  std::string note = saver_.save(report_bytes_);
  // A report the printer may have printed, or may still print: nobody
  // should print the saved copy before looking.
  const std::string fate = port_.report_fate_note();
  if (!fate.empty()) note += "\r\n" + fate;
  return note;
}

void PrinterChannel::release_requests() {
  if (!holding_requests_) return;
  holding_requests_ = false;
  end_requests_.release();
}

void PrinterChannel::close() {
  port_.close();
  release_requests();
}

}  // namespace qrv
