// A pipe of a test's own: both ends non-blocking, closed at the end of the test.
#pragma once

#include <unistd.h>

#include <array>
#include <string>

#include "console/posix/system_calls.h"

namespace grolk::testing {

// Both ends of a pipe, non-blocking, closed at the end of the test.
struct Pipe {
  Pipe() {
    std::array<int, 2> fds{};
    HostSystemCalls().OpenPipe(fds);
    read_fd = fds[0];
    write_fd = fds[1];
  }
  ~Pipe() {
    close(read_fd);
    close(write_fd);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  // Reads everything waiting in the pipe.
  std::string ReadAll() const {
    std::string bytes;
    std::array<char, 256> buffer{};
    for (ssize_t count; (count = read(read_fd, buffer.data(), buffer.size())) > 0;) {
      bytes.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return bytes;
  }
  // Writes until the pipe takes no more.
  void Fill() const {
    const std::string block(4096, 'x');
    while (write(write_fd, block.data(), block.size()) > 0) {
    }
  }
  int read_fd = -1;
  int write_fd = -1;
};

}  // namespace grolk::testing
