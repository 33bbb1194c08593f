/*
 * Reads from /proc what a thread is blocked in, and waits for a condition by looking at it again
 * and again until a deadline.
 */
#include "tests/support/poll_wait.h"

#include <fstream>
#include <string>
#include <thread>

namespace qrv::testing {

bool is_polling(int thread_id) {
  std::ifstream wchan("/proc/" + std::to_string(thread_id) + "/wchan");
  std::string channel;
  std::getline(wchan, channel);
  return channel.find("poll") != std::string::npos;
}

bool await_polling(int thread_id, std::chrono::milliseconds limit) {
  return await_condition([thread_id] { return is_polling(thread_id); }, limit);
}

bool await_condition(const std::function<bool()>& holds, std::chrono::milliseconds limit,
                     std::chrono::microseconds step) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Looked at before the deadline, so a condition that already holds succeeds even with a limit of
  // zero.
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace qrv::testing
