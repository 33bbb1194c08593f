// Waits on what the kernel tells of, each within a bound: a descriptor
// with bytes to read, a file that appears or changes, a process that ends.
// Beside await_condition, for what has such an event.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace qrv::testing {

// Until `fd` has bytes to read (or its writers are gone); false after
// `limit`.
bool await_readable(int fd, std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

// Until `holds` does, looked at first and again each time `path` is made,
// written, closed or moved into its folder; false after `limit`.
bool await_file(const std::filesystem::path& path, const std::function<bool()>& holds,
                std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
// Until `path` exists.
bool await_file(const std::filesystem::path& path, std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
// Until `path` holds a whole line, as `echo ... > path` leaves it: made,
// then written.
bool await_line_in(const std::filesystem::path& path,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

// Until process `pid` (any process, not only a child) has ended; false
// after `limit`.
bool await_end_of(pid_t pid, std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

}  // namespace qrv::testing
