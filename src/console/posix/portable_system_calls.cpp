// The portable build of the waiting, pipe and sleeping calls, with POSIX.1-2008
// calls only: pselect, pipe then fcntl, and nanosleep steps to an absolute
// deadline on the monotonic clock.
#include <fcntl.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/posix/system_calls.h"

namespace grolk {

namespace {

// Puts `extra` status flags on `fd` and the close-on-exec flag.
bool AddFlags(int fd, int extra) {
  const int status = fcntl(fd, F_GETFL);
  const int descriptor = fcntl(fd, F_GETFD);
  return status != -1 && descriptor != -1 && fcntl(fd, F_SETFL, status | extra) != -1 &&
         fcntl(fd, F_SETFD, descriptor | FD_CLOEXEC) != -1;
}

}  // namespace

[[gnu::hot]] int SystemCalls::Wait(std::span<WaitEntry> entries, std::optional<Duration> timeout) {
  fd_set readable;
  fd_set writable;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  int highest = -1;
  for (const WaitEntry& entry : entries) {
    if (entry.fd < 0) continue;
    if (entry.fd >= FD_SETSIZE) {
      errno = EINVAL;
      return -1;
    }
    FD_SET(entry.fd, entry.interest == WaitEntry::Interest::Writing ? &writable : &readable);
    highest = std::max(highest, entry.fd);
  }
  const timespec limit = AsTimespec(std::max(timeout.value_or(Duration{0}), Duration{0}));
  const int ready =
      pselect(highest + 1, &readable, &writable, nullptr, timeout ? &limit : nullptr, nullptr);
  for (WaitEntry& entry : entries) {
    // pselect does not tell a hang-up apart: it reports the descriptor
    // ready, and the next read or write finds out.
    entry.lost = false;
    entry.ready = ready > 0 && entry.fd >= 0 &&
                  FD_ISSET(entry.fd, entry.interest == WaitEntry::Interest::Writing ? &writable
                                                                                     : &readable);
  }
  return ready;
}

int SystemCalls::OpenWaitSet() {
  // POSIX has no sets of descriptors to wait on: every wait asks anew.
  return -1;
}

int SystemCalls::AddToWaitSet(int, std::size_t, const WaitEntry&) {
  errno = ENOSYS;
  return -1;
}

int SystemCalls::WaitOnSet(int, std::span<WaitEntry>, std::optional<Duration>) {
  errno = ENOSYS;
  return -1;
}

ssize_t SystemCalls::Write(int fd, const void* bytes, std::size_t size) {
  return write(fd, bytes, size);
}

int SystemCalls::OpenPipe(std::array<int, 2>& fds) {
  if (pipe(fds.data()) != 0) return -1;
  if (AddFlags(fds[0], O_NONBLOCK) && AddFlags(fds[1], O_NONBLOCK)) return 0;
  const int error = errno;
  close(fds[0]);
  close(fds[1]);
  errno = error;
  return -1;
}

int SystemCalls::SleepUntil(const timespec& deadline) {
  // A relative sleep may end a little early when the process was held up
  // between reading the clock and sleeping: step again until the deadline,
  // read anew each time.
  for (TimePoint now = Now(); now < AsTimePoint(deadline); now = Now()) {
    const timespec step = AsTimespec(AsTimePoint(deadline) - now);
    if (nanosleep(&step, nullptr) != 0) return errno;
  }
  return 0;
}

int SystemCalls::SetInputSignal(int /*fd*/, int /*signal*/) {
  // POSIX has no way to have a terminal signal its bytes.
  errno = ENOSYS;
  return -1;
}

void SystemCalls::LowerTimerSlack() {
  // POSIX has no timer slack to lower.
}

}  // namespace grolk
