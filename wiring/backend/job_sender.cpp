/*
 * Feeds a job to the printer port in pieces of up to 8192 bytes, copy after copy, and ends the
 * report once, after the last copy. Unreadable documents, printer faults and stops all leave
 * through failed(), which closes the port.
 */
#include "backend/job_sender.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "printer/printer_errors.h"

namespace qrv {

namespace {

// Sends the whole document; false when it cannot be read.
bool send_document(PrinterPort& printer, int document) {
  char buffer[8192];
  for (;;) {
    const ssize_t count = read(document, buffer, sizeof buffer);
    if (count == 0) return true;
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    printer.write(std::string_view(buffer, static_cast<std::size_t>(count)));
  }
}

// The note on the report's fate is asked for before the port is closed.
JobOutcome failed(PrinterPort& printer, std::string failure) {
  const std::string note = printer.report_fate_note();
  if (!note.empty()) failure += ". " + note;
  printer.close();
  return {false, failure};
}

}  // namespace

JobOutcome send_job(PrinterPort& printer, const std::string& file, int copies) {
  try {
    // Each copy opens the file anew to read it from its start; standard input cannot be reopened,
    // so it is sent once whatever `copies` says.
    for (int copy = 0; copy < (file.empty() ? 1 : copies); ++copy) {
      const int document = file.empty() ? STDIN_FILENO : open(file.c_str(), O_RDONLY | O_CLOEXEC);
      const bool read_whole = document >= 0 && send_document(printer, document);
      if (document >= 0 && !file.empty()) ::close(document);
      if (!read_whole) return failed(printer, "The job's document cannot be read");
    }
    printer.end_report();
  } catch (const PrinterFault& fault) {
    return failed(printer, std::string(message_of(fault.cause)));
  } catch (const PrinterStopped&) {
    return failed(printer, "Stopped");
  }
  return {true, {}};
}

}  // namespace qrv
