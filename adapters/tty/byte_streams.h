// Plain byte input and output on file descriptors.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace qrv {

// Blocks until `fd` is ready for `events` (POLLIN, POLLOUT), or a signal
// came: for a descriptor that another program left non-blocking.
void wait_until_ready(int fd, short events);
// Writes every byte, through interruptions and a descriptor left
// non-blocking; false when the descriptor fails.
bool write_all(int fd, std::string_view bytes);

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all bytes or throws DeviceFailure.
  virtual void write(std::string_view bytes) = 0;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes into `buffer`; 0 at the end of the input, nullopt
  // when a signal interrupted the wait. Throws DeviceFailure on an error.
  virtual std::optional<std::size_t> read(char* buffer, std::size_t size) = 0;
};

class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override;

 private:
  int fd_;
};

class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::optional<std::size_t> read(char* buffer, std::size_t size) override;

 private:
  int fd_;
};

}  // namespace qrv
