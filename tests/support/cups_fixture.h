// The program printing through a CUPS server of the test's own: the builds
// for its queues, and a fixture that starts the server and judges a run.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/cups_server.h"
#include "tests/support/process.h"
#include "tests/support/program_fixture.h"
#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace qrv::testing {

// PRINTER_DEVICE=cups:dock
inline const std::string to_queue_dock = CUPS_DOCK_BINARY;
// PRINTER_DEVICE=cups
inline const std::string to_default_queue = CUPS_DEFAULT_BINARY;
// PRINTER_DEVICE=cups:dock, a 4 s timeout
inline const std::string to_queue_dock_quickly = CUPS_QUICK_DOCK_BINARY;

class CupsPrinting : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "cupsd runs its filters as the user lp, which needs root";
    server.emplace(work / "cups");
  }
  void TearDown() override {
    if (HasFailure() && server) std::cerr << read_file(work / "cups/log/error_log");
    server.reset();
    ProgramTest::TearDown();
  }
  // A report printing to the queue dock, by `binary`.
  std::vector<std::string> printing_to_dock(const std::string& binary = to_queue_dock) const {
    return {"/usr/bin/env", "CUPS_SERVER=" + server->socket(), binary};
  }
  // Until the server has the job.
  void await_the_job() const { EXPECT_TRUE(server->await_a_job()) << "the server has the job"; }
  // Once the server has the whole job (its queue prints it), it hangs.
  void freeze_the_server_with_its_job() const {
    EXPECT_TRUE(server->await_printing()) << "the queue prints the job";
    server->freeze();
  }
  // The server started anew with `settings` added to its configuration.
  void restart_server(const CupsServer::Settings& settings) {
    server.reset();
    std::filesystem::remove_all(work / "cups");
    server.emplace(work / "cups", settings);
  }
  ProcessResult print_with(const std::string& binary, const std::string& input,
                           const std::string& cups_server = {}) const {
    const std::string socket = cups_server.empty() ? server->socket() : cups_server;
    return run_shell("CUPS_SERVER=" + shell_quote(socket) + " exec " + shell_quote(binary), input, work.string());
  }
  // A failure with the report saved whole and no job left to print twice.
  void expect_saved_failure(const ProcessResult& result, const std::string& message) const {
    expect_failure(result, message);
    const auto saved = saved_reports(work);
    if (saved.size() == 1) {
      EXPECT_EQ(without_times(read_file(saved[0])), without_times(device_file_print(one_report("n"))));
    }
    EXPECT_EQ(server->queued_jobs(), "");
  }

  std::optional<CupsServer> server;
};

}  // namespace qrv::testing
