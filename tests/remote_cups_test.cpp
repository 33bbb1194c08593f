// The program printing through a print server on another host, reached
// over IPP on TCP, as at a warehouse. The test's process becomes the
// server's host: a network namespace of its own holds the cupsd and its
// printer; each dock runs in a second namespace, joined to the first by a
// virtual Ethernet link. Nothing of the machine's network is touched.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "tests/support/cups_server.h"
#include "tests/support/event_wait.h"
#include "tests/support/printer_listener.h"
#include "tests/support/program_fixture.h"
#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace qrv::testing {
namespace {

namespace fs = std::filesystem;

const std::string to_queue_dock = CUPS_DOCK_BINARY;  // PRINTER_DEVICE=cups:dock
// The same with a 4 s timeout, for raw queues, which have no filter to wait for.
const std::string to_queue_dock_quickly = CUPS_QUICK_DOCK_BINARY;
const std::string server_address = "10.77.0.1";
const std::string server_port = "8631";

std::string network_namespace(pid_t pid) {
  return fs::read_symlink("/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/ns/net");
}

class RemoteCupsServer : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "network namespaces and a cupsd of the test's own need root";
    ASSERT_EQ(unshare(CLONE_NEWNET), 0) << "the server's host";
    ASSERT_EQ(command_output("ip link set lo up && ip link add qrv-server type veth peer name qrv-dock && "
                             "ip addr add " +
                             server_address +
                             "/24 dev qrv-server && "
                             "ip link set qrv-server up 2>&1"),
              "");
    server.emplace(work / "cups",
                   CupsServer::Settings{.server = "Listen " + server_address + ":" + server_port + "\n", .files = ""});
  }
  void TearDown() override {
    if (HasFailure() && server) std::cerr << read_file(work / "cups/log/error_log");
    server.reset();
    ProgramTest::TearDown();
  }

  // The dock: the program in a network namespace of its own, given the
  // link's other end once it is there. Its shell says through one FIFO
  // that the namespace is made, and waits on a second for the link.
  std::unique_ptr<RunningProgram> start_the_dock(const std::string& input, const std::string& binary = to_queue_dock,
                                                 const std::string& encryption = "IfRequested") const {
    const fs::path made = work / "dock-namespace";
    const fs::path linked = work / "dock-link";
    for (const fs::path& fifo : {made, linked}) {
      fs::remove(fifo);
      EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    }
    // The test's ends: one read before the shell writes, one that holds
    // the line written until the shell reads it.
    const int namespace_made = open(made.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int link_given = open(linked.c_str(), O_RDWR | O_CLOEXEC);
    const std::string in_the_dock =
        "exec 3< " + shell_quote(linked.string()) + " && echo > " + shell_quote(made.string()) +
        " && read line <&3 && exec 3<&- && "
        "ip link set lo up && ip addr add 10.77.0.2/24 dev qrv-dock && ip link set qrv-dock up && "
        "exec env CUPS_ENCRYPTION=" +
        encryption + " CUPS_SERVER=" + server_address + ":" + server_port + " " + shell_quote(binary);
    auto dock = std::make_unique<RunningProgram>(
        std::vector<std::string>{"/usr/bin/unshare", "--net", "sh", "-c", in_the_dock}, input, work.string());
    EXPECT_TRUE(await_readable(namespace_made)) << "the dock's network namespace";
    EXPECT_NE(network_namespace(dock->pid()), network_namespace(0));
    EXPECT_EQ(command_output("ip link set qrv-dock netns " + std::to_string(dock->pid()) + " 2>&1"), "");
    EXPECT_EQ(write(link_given, "\n", 1), 1);
    close(namespace_made);
    close(link_given);
    return dock;
  }
  // Until the server has the job.
  void await_the_job() const { EXPECT_TRUE(server->await_a_job()) << "the server has the job"; }

  std::optional<CupsServer> server;
};

TEST_F(RemoteCupsServer, EachReportPrintsOnceOverTheNetwork) {
  PrinterListener printer_at;
  server->add_raw_queue("dock", printer_at.port());
  const ProcessResult result = start_the_dock(one_report("y") + one_report("n"))->finish();
  EXPECT_EQ(result.exit_status, 0) << result.output;
  ASSERT_TRUE(printer_at.await_jobs(2));
  EXPECT_EQ(printer_at.jobs().size(), 2u);
  for (const std::string& job : printer_at.jobs())
    EXPECT_EQ(without_times(job), without_times(device_file_print(one_report("n")))) << "one job a report";
  EXPECT_TRUE(saved_reports(work).empty());
}

// The server's host drops off the network while its job waits: the dock's
// questions find no host, the wait ends with the timeout, the report is
// saved, and the job, which the server still holds, is named.
TEST_F(RemoteCupsServer, AServerHostThatDropsOffIsATimeoutAndItsJobIsNamed) {
  PrinterListener printer_at(PrinterListener::Mode::stall);
  server->add_raw_queue("dock", printer_at.port());
  auto dock = start_the_dock(one_report("n"), to_queue_dock_quickly);
  await_the_job();
  ASSERT_EQ(command_output("ip link set qrv-server down 2>&1"), "");
  const auto dropped = std::chrono::steady_clock::now();
  const ProcessResult result = dock->finish(std::chrono::seconds(60));
  EXPECT_LT(std::chrono::steady_clock::now() - dropped, std::chrono::milliseconds(4000 + 1000 + 1000))
      << "the timeout, the cancel that cannot go out, and a second for a busy machine";
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(ends_in_a_timeout_naming_the_job(result.output, "dock-1")) << result.output;
  const auto saved = saved_reports(work);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(without_times(read_file(saved[0])), without_times(device_file_print(one_report("n"))));
  EXPECT_NE(server->queued_jobs().find("dock-1"), std::string::npos) << "the note is true";
}

// Over TLS, a server that hangs while its job waits: each look's handshake
// waits inside libcups, where the program's own bound on the job's
// process ends it with the timeout; the report is saved and the job named.
TEST_F(RemoteCupsServer, AServerThatHangsOverTlsIsATimeout) {
  // The server makes its own certificate, in a keychain folder of its own.
  server.reset();
  fs::remove_all(work / "cups");
  fs::create_directories(work / "keychain");
  server.emplace(work / "cups", CupsServer::Settings{.server = "Listen " + server_address + ":" + server_port + "\n",
                                                     .files = "ServerKeychain " + (work / "keychain").string() +
                                                              "\nCreateSelfSignedCerts yes\n"});
  PrinterListener printer_at(PrinterListener::Mode::stall);
  server->add_raw_queue("dock", printer_at.port());
  auto dock = start_the_dock(one_report("n"), to_queue_dock_quickly, "Required");
  await_the_job();
  server->freeze();
  const auto frozen = std::chrono::steady_clock::now();
  const ProcessResult result = dock->finish(std::chrono::seconds(60));
  const auto waited = std::chrono::steady_clock::now() - frozen;
  server->thaw();
  EXPECT_LT(waited, std::chrono::milliseconds(4000 + 1000 + 1000)) << "the timeout and a second";
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(ends_in_a_timeout_naming_the_job(result.output, "dock-1")) << result.output;
  EXPECT_EQ(saved_reports(work).size(), 1u);
}

}  // namespace
}  // namespace qrv::testing
