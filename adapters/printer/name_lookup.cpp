#include "printer/name_lookup.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace qrv {

namespace {

constexpr auto wait_step = std::chrono::milliseconds(100);

// What the lookup's thread and its waiter share.
struct Lookup {
  Lookup(std::string host_name, std::string port_name) : host(std::move(host_name)), port(std::move(port_name)) {}
  void run() {
    addrinfo wanted{};
    wanted.ai_family = AF_UNSPEC;
    wanted.ai_socktype = SOCK_STREAM;
    addrinfo* answer = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &wanted, &answer) != 0) answer = nullptr;
    std::lock_guard lock(mutex);
    found.reset(answer);
    if (abandoned) found.reset();
    done = true;
    finished.notify_one();
  }

  const std::string host;
  const std::string port;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool abandoned = false;
  Addresses found;
};

}  // namespace

// glibc's getaddrinfo_a would do no better. It too runs the lookup on a
// thread of its own, and its bounded wait (gai_suspend) is the one here;
// but gai_cancel stops only a request not yet started, so a lookup given
// up on would leave its request and its answer with nobody to free them,
// short of yet another thread to be told when it ends (SIGEV_THREAD).
// Here the thread that finds the answer frees it.
Addresses look_up(const std::string& host, const std::string& port, PrinterWait& wait) {
  const auto lookup = std::make_shared<Lookup>(host, port);
  try {
    std::thread([lookup] { lookup->run(); }).detach();
  } catch (const std::system_error&) {
    lookup->run();  // no thread to be had: the lookup in line
  }
  std::unique_lock lock(lookup->mutex);
  while (!lookup->finished.wait_for(lock, wait_step, [&] { return lookup->done; })) {
    try {
      wait.check();
    } catch (...) {
      lookup->abandoned = true;
      throw;
    }
  }
  return std::move(lookup->found);
}

}  // namespace qrv
