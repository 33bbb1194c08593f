#include "tests/support/cups_server.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "tests/support/event_wait.h"
#include "tests/support/poll_wait.h"
#include "tests/support/tmux_session.h"

namespace qrv::testing {

namespace fs = std::filesystem;

namespace {

// When the process `pid` started (field 22 of its stat); empty when gone.
std::string started_at(pid_t pid) {
  // The second field is the program's name in parentheses, which may itself hold spaces or a ')',
  // so counting starts after the last ')'. For a process that is gone the line is empty: rfind()
  // gives npos, adding 1 wraps to 0, and substr() stays in range.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 1));
  std::string field;
  // The first field after the name is number 3, so twenty reads end with number 22 in `field`.
  for (int number = 3; number <= 22 && fields >> field; ++number) {}
  return line.empty() ? std::string() : field;
}

constexpr const char* system_server_bin = "/usr/lib/cups";

// The server's state is read with its own commands, which it gives no
// news of: looked at every 50 ms, for 20 s at the most.
constexpr std::chrono::seconds server_wait_limit(20);
constexpr std::chrono::milliseconds server_look_step(50);

// The printer that is out of paper: a backend that says so and stops the
// queue, as a real one does.
constexpr const char* empty_printer_backend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct qrvempty "Unknown" "Printer out of paper"'; exit 0; fi
echo "STATE: +media-empty-error" >&2
exit 4
)";

// The printer a script plays: the script named by the device URI,
// qrvscript:/path, run with the backend's arguments.
constexpr const char* scripted_printer_backend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct qrvscript "Unknown" "Scripted printer"'; exit 0; fi
exec /bin/sh "${DEVICE_URI#qrvscript:}" "$@"
)";

}  // namespace

CupsServer::CupsServer(const fs::path& folder, const Settings& settings) : folder_(folder) {
  for (const char* part : {"spool", "cache", "state", "tmp", "log", "serverbin/backend", "ppd", "printer", "scripts"})
    fs::create_directories(folder_ / part);
  // The server's programs, with one backend of the test's own beside the
  // real ones.
  for (const auto& entry : fs::directory_iterator(system_server_bin))
    if (entry.path().filename() != "backend")
      fs::create_symlink(entry.path(), folder_ / "serverbin" / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(fs::path(system_server_bin) / "backend"))
    fs::create_symlink(entry.path(), folder_ / "serverbin/backend" / entry.path().filename());
  for (const auto& [backend, text] :
       {std::pair{"qrvempty", empty_printer_backend}, std::pair{"qrvscript", scripted_printer_backend}}) {
    std::ofstream(folder_ / "serverbin/backend" / backend) << text;
    fs::permissions(folder_ / "serverbin/backend" / backend, fs::perms(0755));
  }
  write_configuration(settings);
  const passwd* lp = getpwnam("lp");
  if (lp == nullptr) throw std::runtime_error("no user lp");
  for (const char* part : {"spool", "cache", "state", "tmp", "log", "printer"})
    if (chown((folder_ / part).c_str(), lp->pw_uid, lp->pw_gid) != 0)
      throw std::runtime_error("cannot give the spool to lp");
  fs::permissions(folder_, fs::perms(0755));
  start();
}

void CupsServer::start() {
  daemon_ = fork();
  if (daemon_ == 0) {
    // It goes with the test, however the test ends, and holds none of the
    // test's output open: the test runner waits for that to close.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    const std::string conf = (folder_ / "cupsd.conf").string();
    const std::string files = (folder_ / "cups-files.conf").string();
    execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (!await_file(socket())) {
    crash();
    throw std::runtime_error("cupsd did not start (its log: " + (folder_ / "log/error_log").string() + ")");
  }
}

void CupsServer::crash() {
  // The children are read before the kill, because once their parent is dead they are handed to
  // another process and no longer listed under this one.
  std::ifstream children("/proc/" + std::to_string(daemon_) + "/task/" + std::to_string(daemon_) + "/children");
  for (pid_t child; children >> child;) orphans_.emplace_back(child, started_at(child));
  kill(daemon_, SIGKILL);
  waitpid(daemon_, nullptr, 0);
  fs::remove(socket());
}

CupsServer::~CupsServer() {
  // A stopped process does not act on SIGTERM until it is continued, so without this a frozen
  // server would keep waitpid() waiting for ever.
  thaw();
  kill(daemon_, SIGTERM);
  waitpid(daemon_, nullptr, 0);
  // A recorded pid is killed only if its start time is still the one noted in crash().
  for (const auto& [orphan, started] : orphans_)  // nothing of the test's outlives it
    if (started_at(orphan) == started) kill(orphan, SIGKILL);
}

void CupsServer::freeze() const { kill(daemon_, SIGSTOP); }

void CupsServer::thaw() const { kill(daemon_, SIGCONT); }

// The files and folders named here all lie under folder_. The policy lets clients do everything
// without a password, so lpadmin needs none when it comes through run().
void CupsServer::write_configuration(const Settings& settings) const {
  const std::string root = folder_.string();
  std::ofstream(folder_ / "cupsd.conf") << "Listen " << socket() << "\n"
                                        << "WebInterface No\nBrowsing No\nDefaultAuthType None\nLogLevel info\n"
                                        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        << "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        << "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                                        << "  </Limit>\n</Policy>\n"
                                        << settings.server;
  std::ofstream(folder_ / "cups-files.conf") << "ServerRoot " << root << "\nRequestRoot " << root << "/spool\n"
                                             << "StateDir " << root << "/state\nCacheDir " << root << "/cache\n"
                                             << "TempDir " << root << "/tmp\nServerBin " << root << "/serverbin\n"
                                             << "AccessLog " << root << "/log/access_log\n"
                                             << "ErrorLog " << root << "/log/error_log\n"
                                             << "PageLog " << root << "/log/page_log\n"
                                             << settings.files << "User lp\nGroup lp\nSystemGroup root\n";
}

std::string CupsServer::run(const std::string& command) const {
  // The command goes to a shell of its own as one quoted word, so that CUPS_SERVER and the 2>&1
  // hold for all of it; in "a | b" a bare prefix would reach only a.
  return command_output("CUPS_SERVER=" + shell_quote(socket()) + " sh -c " + shell_quote(command) + " 2>&1");
}

bool CupsServer::await_printing() const {
  return await_condition([this] { return run("lpstat -p").find("now printing") != std::string::npos; },
                         server_wait_limit, server_look_step);
}

bool CupsServer::await_a_waiting_client() const {
  const std::string owner = "pid=" + std::to_string(daemon_) + ",";
  const auto waits = [&] {
    // Netid State Recv-Q Send-Q Local Peer Process, one socket a line.
    std::istringstream sockets(run("ss -x -a -n -p"));
    for (std::string line; std::getline(sockets, line);) {
      std::istringstream fields(line);
      std::string netid, state;
      long unread = 0;
      if (fields >> netid >> state >> unread && unread > 0 && line.find(owner) != std::string::npos) return true;
    }
    return false;
  };
  return await_condition(waits, server_wait_limit, server_look_step);
}

bool CupsServer::await_a_job() const {
  return await_condition([this] { return !queued_jobs().empty(); }, server_wait_limit, server_look_step);
}

bool ends_in_a_timeout_naming_the_job(const std::string& output, const std::string& job) {
  // The $ ties the match to the very end of the output, and [^\r]* keeps the path within its line.
  // `job` becomes part of the pattern as it stands, so characters special to a regex keep their
  // meaning.
  return std::regex_search(output, std::regex("\r\nDevice timeout in module QRV100   at address [0-9A-F:]{9}\r\n"
                                              "Report saved to /[^\r]*\r\n"
                                              "Job " +
                                              job +
                                              " may still print: check the queue before printing "
                                              "the saved report\r\n$"));
}

void CupsServer::add_raw_queue(const std::string& name, int port) const {
  // After -p, -E enables the queue and makes it accept jobs; before it, the same option would ask
  // for encryption. With no driver named, the data goes to the port unconverted.
  run("lpadmin -p " + name + " -E -v socket://127.0.0.1:" + std::to_string(port));
}

void CupsServer::add_pdf_queue(const std::string& name, int port) const {
  run("lpadmin -p " + name + " -E -v socket://127.0.0.1:" + std::to_string(port) +
      " -P /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");
}

void CupsServer::add_backend(const std::string& name, const fs::path& program) const {
  // A copy, not a link: the backend runs as the user lp, who may not reach
  // the build folder (a root's home is 0700 on a fresh Debian).
  fs::copy_file(program, folder_ / "serverbin/backend" / name);
}

void CupsServer::add_empty_printer_queue(const std::string& name) const {
  // The scheme of the address picks the backend by its file name, here the script the constructor
  // wrote to serverbin/backend.
  run("lpadmin -p " + name + " -E -v qrvempty:/");
}

void CupsServer::add_scripted_queue(const std::string& name, const std::string& script) const {
  const fs::path file = folder_ / "scripts" / (name + ".sh");
  std::ofstream(file) << script;
  fs::permissions(file, fs::perms(0644));
  run("lpadmin -p " + name + " -E -v " + shell_quote("qrvscript:" + file.string()));
}

}  // namespace qrv::testing
