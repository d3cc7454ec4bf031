// The Linux build of the waiting, pipe and sleeping calls: ppoll, epoll's
// wait sets, pipe2, clock_nanosleep to an absolute deadline, a lowered
// timer slack and a keyboard that signals its bytes.
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "console/posix/system_calls.h"

namespace grolk {

namespace {

constexpr short ReadyEvents = POLLIN | POLLOUT | POLLHUP | POLLERR | POLLNVAL;
constexpr short HangUpEvents = POLLHUP | POLLERR | POLLNVAL;

#if defined(__x86_64__)
// The two calls that every typed character makes, write and the sleep, are
// made with the system-call instruction itself: the C library's wrappers
// would look up whether other threads run and where errno lives, touching
// three more pages after every sleep. Returns what the kernel returns: the
// call's result, or its error number negated.
[[gnu::always_inline]] inline long DirectCall(long number, long first, long second, long third, long fourth) {
  long result;
  register long fourth_register asm("r10") = fourth;
  asm volatile("syscall"
               : "=a"(result)
               : "a"(number), "D"(first), "S"(second), "d"(third), "r"(fourth_register)
               : "rcx", "r11", "memory");
  return result;
}

// The largest error number the kernel returns, negated, instead of a result.
constexpr long MaxErrorNumber = 4095;
#endif

}  // namespace

[[gnu::hot]] ssize_t SystemCalls::Write(int fd, const void* bytes, std::size_t size) {
#if defined(__x86_64__)
  const long result = DirectCall(SYS_write, fd, reinterpret_cast<long>(bytes), static_cast<long>(size), 0);
  if (result < 0 && result >= -MaxErrorNumber) [[unlikely]] {
    errno = static_cast<int>(-result);
    return -1;
  }
  return result;
#else
  return write(fd, bytes, size);
#endif
}

int SystemCalls::Wait(std::span<WaitEntry> entries, std::optional<Duration> timeout) {
  // At most the wake-up pipe, the keyboard and the output.
  constexpr std::size_t MaxEntries = 4;
  if (entries.size() > MaxEntries) {
    errno = EINVAL;
    return -1;
  }
  std::array<pollfd, MaxEntries> polled;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const bool writing = entries[i].interest == WaitEntry::Interest::Writing;
    polled[i] = {entries[i].fd, static_cast<short>(writing ? POLLOUT : POLLIN), 0};
  }
  timespec limit{};
  if (timeout) limit = AsTimespec(std::max(*timeout, Duration{0}));
  const int ready = ppoll(polled.data(), entries.size(), timeout ? &limit : nullptr, nullptr);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const short events = ready > 0 ? polled[i].revents : 0;
    entries[i].ready = (events & ReadyEvents) != 0;
    entries[i].lost = (events & HangUpEvents) != 0;
  }
  return ready;
}

int SystemCalls::OpenWaitSet() {
  return epoll_create1(EPOLL_CLOEXEC);
}

int SystemCalls::AddToWaitSet(int set, std::size_t index, const WaitEntry& entry) {
  epoll_event event{};
  event.events = entry.interest == WaitEntry::Interest::Writing ? EPOLLOUT : EPOLLIN;
  event.data.u64 = index;
  return epoll_ctl(set, EPOLL_CTL_ADD, entry.fd, &event);
}

int SystemCalls::WaitOnSet(int set, std::span<WaitEntry> entries, std::optional<Duration> timeout) {
  constexpr std::size_t MaxEntries = 4;
  std::array<epoll_event, MaxEntries> events{};
  const timespec limit = AsTimespec(std::max(timeout.value_or(Duration{0}), Duration{0}));
  const int count = epoll_pwait2(set, events.data(), MaxEntries, timeout ? &limit : nullptr, nullptr);
  for (WaitEntry& entry : entries) entry.ready = entry.lost = false;
  for (int i = 0; i < count; ++i) {
    const epoll_event& event = events[static_cast<std::size_t>(i)];
    if (event.data.u64 >= entries.size()) continue;
    WaitEntry& entry = entries[event.data.u64];
    entry.ready = true;
    entry.lost = (event.events & (EPOLLHUP | EPOLLERR)) != 0;
  }
  return count;
}

int SystemCalls::OpenPipe(std::array<int, 2>& fds) {
  return pipe2(fds.data(), O_NONBLOCK | O_CLOEXEC);
}

[[gnu::hot]] int SystemCalls::SleepUntil(const timespec& deadline) {
#if defined(__x86_64__)
  const long result =
      DirectCall(SYS_clock_nanosleep, CLOCK_MONOTONIC, TIMER_ABSTIME, reinterpret_cast<long>(&deadline), 0);
  return result < 0 ? static_cast<int>(-result) : 0;
#else
  // clock_nanosleep returns its error rather than setting errno.
  return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
#endif
}

int SystemCalls::SetInputSignal(int fd, int signal) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  if (signal == 0) return fcntl(fd, F_SETFL, flags & ~O_ASYNC);
  if (fcntl(fd, F_SETOWN, getpid()) != 0 || fcntl(fd, F_SETSIG, signal) != 0) return -1;
  return fcntl(fd, F_SETFL, flags | O_ASYNC);
}

void SystemCalls::LowerTimerSlack() {
  // The default slack of 50 µs would be a sixth of the shortest delay.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

}  // namespace grolk
