#include "console/posix/descriptor_io.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <system_error>

namespace grolk {

namespace {

// Someone else may have made the shared descriptor non-blocking: wait until
// it takes bytes again. A hang-up wakes the poll too, and the next write
// reports it.
void WaitUntilWritable(int fd, const std::function<void()>& on_interrupt) {
  pollfd entry{fd, POLLOUT, 0};
  while (poll(&entry, 1, -1) < 0 && errno == EINTR) on_interrupt();
}

}  // namespace

WriteOutcome WriteAll(int fd, std::string_view bytes, const std::function<void()>& on_interrupt) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    switch (errno) {
      case EINTR:
        on_interrupt();
        break;
      case EAGAIN:
        WaitUntilWritable(fd, on_interrupt);
        break;
      case EIO:
      case EPIPE:
        return WriteOutcome::Gone;
      default:
        throw std::system_error(errno, std::generic_category(), "write");
    }
  }
  return WriteOutcome::Written;
}

ReadResult ReadOnce(int fd) {
  std::array<char, 4096> buffer{};
  const ssize_t count = read(fd, buffer.data(), buffer.size());
  if (count > 0) {
    return {ReadResult::Status::Data, std::string(buffer.data(), static_cast<std::size_t>(count))};
  }
  if (count == 0) return {ReadResult::Status::EndOfFile, {}};
  if (errno == EINTR || errno == EAGAIN) return {ReadResult::Status::NothingWaiting, {}};
  return {ReadResult::Status::Failed, {}};
}

void Drain(int fd) {
  std::array<char, 64> buffer{};
  while (read(fd, buffer.data(), buffer.size()) > 0) {
  }
}

int PollTimeout(std::optional<TimePoint> deadline, TimePoint now) {
  if (!deadline) return -1;
  if (*deadline <= now) return 0;
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
  return static_cast<int>(std::min<decltype(milliseconds)>(milliseconds, INT_MAX));
}

}  // namespace grolk
