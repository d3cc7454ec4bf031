// Fault injection over the real system calls.
#include "faulty_system_calls.h"

#include <cerrno>

#include "console/posix/standard_descriptors.h"

namespace grolk::testing {

// The hook may make system calls of its own, so errno is put back after it; otherwise the caller
// of a failed read could see the hook's error instead of the read's.
ssize_t FaultySystemCalls::Read(int fd, void* buffer, std::size_t size) {
  const ssize_t result = SystemCalls::Read(fd, buffer, size);
  const int saved_errno = errno;
  if (after_read_) after_read_(fd, result);
  errno = saved_errno;
  return result;
}

pid_t FaultySystemCalls::ForegroundProcessGroup(int fd) {
  return foreground_group_ ? foreground_group_(fd) : SystemCalls::ForegroundProcessGroup(fd);
}

// Replaces the whole set, so descriptors watched earlier are dropped, but the write count and the
// planned faults carry on.
void FaultySystemCalls::WatchWrites(int fd) {
  watched_fd_ = fd;
  watched_fds_ = {fd};
}

int FaultySystemCalls::Open(const char* path, int flags) {
  const int fd = SystemCalls::Open(path, flags);
  // A descriptor added here shares the one write count, so a numbered fault can fall on a write
  // through either descriptor.
  if (fd >= 0 && watched_fd_ >= 0 && SameCharacterDevice(*this, watched_fd_, fd)) watched_fds_.insert(fd);
  return fd;
}

ssize_t FaultySystemCalls::Write(int fd, const void* bytes, std::size_t size) {
  if (!IsWatched(fd)) return SystemCalls::Write(fd, bytes, size);
  // Counted before the lookup, so the first watched write is number 1. A fault planned for that
  // number wins over `every_write_` and leaves the alternation as it was.
  ++writes_;
  if (const auto fault = faults_.find(writes_); fault != faults_.end()) {
    return Inject(fault->second, fd, bytes, size);
  }
  // Alternates: every write meets its fault once, then goes through.
  if (every_write_ && !faulted_last_) {
    faulted_last_ = true;
    return Inject(*every_write_, fd, bytes, size);
  }
  // With a fault for every write, writes 1, 3 and 5 are faulted and writes 2, 4 and 6 go through.
  faulted_last_ = false;
  return SystemCalls::Write(fd, bytes, size);
}

ssize_t FaultySystemCalls::Inject(WriteFault fault, int fd, const void* bytes, std::size_t size) {
  switch (fault) {
    case WriteFault::Interrupted:
      errno = EINTR;
      return -1;
    case WriteFault::WouldBlock:
      errno = EAGAIN;
      return -1;
    case WriteFault::Short:
      // An empty write stays empty, so no byte is read from a buffer that has none.
      return SystemCalls::Write(fd, bytes, size > 0 ? 1 : 0);
    case WriteFault::Lost:
      errno = EIO;
      return -1;
    case WriteFault::WroteNothing:
      return 0;
    case WriteFault::NoSpace:
      errno = ENOSPC;
      return -1;
  }
  // Reached only by a value that is none of the enumerators, since each case above returns.
  return -1;
}

}  // namespace grolk::testing
