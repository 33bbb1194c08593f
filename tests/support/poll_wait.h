// Telling from outside that the program waits for a key: the thread is
// blocked in poll (its kernel wait channel says so), not sleeping or busy.
#pragma once

#include <chrono>
#include <functional>

namespace qrv::testing {

// Whether thread `thread_id` (a process's id for its main thread) is
// blocked in poll.
bool is_polling(int thread_id);

// Waits until thread `thread_id` is blocked in poll; false after `limit`.
bool await_polling(int thread_id, std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

// Waits until `holds` does, looking every `step`; false after `limit`.
bool await_condition(const std::function<bool()>& holds,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(10000),
                     std::chrono::microseconds step = std::chrono::milliseconds(5));

}  // namespace qrv::testing
