// A CUPS server of the test's own: cupsd with its configuration, spool and
// socket in a scratch folder, so that nothing of the machine's is touched.
// Needs root (cupsd runs its filters as the user lp).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qrv::testing {

class CupsServer {
 public:
  // Lines added to cupsd.conf and to cups-files.conf.
  struct Settings {
    std::string server;
    std::string files;
  };
  explicit CupsServer(const std::filesystem::path& folder, const Settings& settings = {});
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  // For clients and libcups: CUPS_SERVER.
  std::string socket() const { return (folder_ / "cups.sock").string(); }
  // `command` run by sh with CUPS_SERVER set; its output.
  std::string run(const std::string& command) const;

  // A queue without a driver to a socket printer on the loopback.
  void add_raw_queue(const std::string& name, int port) const;
  // A queue with cups-filters' generic PDF driver.
  void add_pdf_queue(const std::string& name, int port) const;
  // `program` as the server's backend `name`, beside CUPS's own.
  void add_backend(const std::string& name, const std::filesystem::path& program) const;
  // A queue whose printer reports its media empty at the first job.
  void add_empty_printer_queue(const std::string& name) const;
  // A raw queue whose printer is a script of the test's own: sh runs
  // `script` as CUPS runs a backend, with its arguments (the job's file
  // sixth) and its standard error for the printer's reports ("STATE:",
  // "PAGE:", "INFO:"). The script may keep what it got in
  // printer_folder(), which it may write.
  void add_scripted_queue(const std::string& name, const std::string& script) const;
  std::filesystem::path printer_folder() const { return folder_ / "printer"; }
  // The server dies at once, as in a crash, its jobs left in its spool and
  // its backends running on (they go with the server object); start()
  // starts it again on them.
  void crash();
  void start();
  // The server stops answering, as a machine that hangs; then goes on.
  void freeze() const;
  void thaw() const;
  // The jobs still queued ("lpstat -o").
  std::string queued_jobs() const { return run("lpstat -o"); }
  // Until the server has a job; false after 20 s.
  bool await_a_job() const;
  // Until a queue prints a job, whose document is then whole; false after
  // 20 s.
  bool await_printing() const;
  // Until a client waits on the server: a connection the server has not
  // taken, or a request it has not read, on one of its sockets (ss's
  // receive queue); false after 20 s.
  bool await_a_waiting_client() const;

 private:
  void write_configuration(const Settings& settings) const;

  std::filesystem::path folder_;
  pid_t daemon_ = -1;
  // A crashed server's backends, each with its start time, so that a pid
  // used again meanwhile is left alone.
  std::vector<std::pair<pid_t, std::string>> orphans_;
};

// Whether a run's output ends with a timeout, the report saved, and the job
// the server may still print named, as when the server could not be reached
// to cancel it.
bool ends_in_a_timeout_naming_the_job(const std::string& output, const std::string& job);

}  // namespace qrv::testing
