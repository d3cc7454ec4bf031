// The system calls that every POSIX system makes the same way, and the clock.
#include "console/posix/system_calls.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace grolk {

ssize_t SystemCalls::Read(int fd, void* buffer, std::size_t size) {
  return read(fd, buffer, size);
}

ssize_t SystemCalls::Write(int fd, const void* bytes, std::size_t size) {
  return write(fd, bytes, size);
}

int SystemCalls::SetTerminalSettings(int fd, const termios& settings) {
  return tcsetattr(fd, TCSANOW, &settings);
}

int SystemCalls::GetStatusFlags(int fd) {
  return fcntl(fd, F_GETFL);
}

int SystemCalls::SetStatusFlags(int fd, int flags) {
  return fcntl(fd, F_SETFL, flags);
}

SystemCalls& HostSystemCalls() {
  static SystemCalls calls;
  return calls;
}

TimePoint MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(
      std::chrono::seconds{now.tv_sec} + std::chrono::nanoseconds{now.tv_nsec}));
}

timespec AsTimespec(Duration duration) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(duration);
  return {static_cast<time_t>(seconds.count()),
          static_cast<long>(std::chrono::duration_cast<Duration>(duration - seconds).count())};
}

}  // namespace grolk
