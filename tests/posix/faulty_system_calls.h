// The real system calls with faults injected at chosen writes, and a hook
// on reads, for in-process tests of the POSIX layer.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>

#include "console/posix/system_calls.h"

namespace grolk::testing {

// What an injected write does instead of writing everything asked.
enum class WriteFault {
  Interrupted,   // fails with EINTR, writing nothing
  WouldBlock,    // fails with EAGAIN, writing nothing
  Short,         // writes one byte only
  Lost,          // fails with EIO
  WroteNothing,  // returns 0
  NoSpace,       // fails with ENOSPC
};

class FaultySystemCalls final : public SystemCalls {
 public:
  // Faults apply to writes to this descriptor only, and to descriptions of
  // the same terminal that the program opens later.
  void WatchWrites(int fd);
  // The `count`th write (from 1) to the watched descriptor has `fault`.
  void FailWrite(int count, WriteFault fault) { faults_[count] = fault; }
  // Every write to the watched descriptor, from the first, has `fault`
  // before it is let through.
  void FailEveryWriteOnce(WriteFault fault) { every_write_ = fault; }
  // Called after each read, with the descriptor and the read's result.
  void AfterRead(std::function<void(int fd, ssize_t result)> hook) { after_read_ = std::move(hook); }
  // Answers every look at a terminal's foreground process group instead
  // of the system.
  void AnswerForegroundGroup(std::function<pid_t(int fd)> answer) { foreground_group_ = std::move(answer); }

  int writes() const { return writes_; }

  ssize_t Read(int fd, void* buffer, std::size_t size) override;
  ssize_t Write(int fd, const void* bytes, std::size_t size) override;
  int Open(const char* path, int flags) override;
  pid_t ForegroundProcessGroup(int fd) override;

 private:
  bool IsWatched(int fd) const { return watched_fds_.contains(fd); }
  ssize_t Inject(WriteFault fault, int fd, const void* bytes, std::size_t size);

  int watched_fd_ = -1;
  // The watched descriptor and the descriptions of its terminal opened since.
  std::set<int> watched_fds_;
  int writes_ = 0;
  std::map<int, WriteFault> faults_;
  std::optional<WriteFault> every_write_;
  bool faulted_last_ = false;
  std::function<void(int, ssize_t)> after_read_;
  std::function<pid_t(int)> foreground_group_;
};

}  // namespace grolk::testing
