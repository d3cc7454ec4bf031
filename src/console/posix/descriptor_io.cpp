// Reading, writing and waiting on descriptors under one retry policy.
#include "console/posix/descriptor_io.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace grolk {

namespace {

// Without a deadline this is never true. A reading equal to the deadline counts as passed, so a
// caller that goes on with the same `now` has a timeout above zero.
bool DeadlinePassed(const WriteWaiting& waiting, TimePoint now) {
  return waiting.deadline && now >= *waiting.deadline;
}

// Waits until `fd` takes bytes again. Returns an outcome when the write
// should end instead: the deadline came or the wait itself failed.
std::optional<WriteOutcome> WaitUntilWritable(SystemCalls& calls, int fd,
                                              const WriteWaiting& waiting) {
  for (;;) {
    // Read anew each round: after an early wake the timeout shrinks to what is left, and after a
    // wait that ran out this reading is what ends the loop with TimedOut.
    const TimePoint now = calls.Now();
    if (DeadlinePassed(waiting, now)) return WriteOutcome::TimedOut;
    std::array<WaitEntry, 2> entries{{{fd, WaitEntry::Interest::Writing},
                                      {waiting.wake_fd, WaitEntry::Interest::Reading}}};
    const auto timeout = waiting.deadline ? std::optional<Duration>(*waiting.deadline - now) : std::nullopt;
    const int ready = calls.Wait(entries, timeout);
    // A hang-up shows as ready too; the next write reports it.
    if (ready > 0 && entries[0].ready) return std::nullopt;
    // A positive count without entry 0 ready means that only `wake_fd` woke the wait, which is
    // handled like an interrupted call.
    const bool signalled = ready > 0 || ClassifyFailure(errno) == CallFailure::Interrupted;
    if (ready < 0 && !signalled) return WriteOutcome::Failed;
    // Nothing here reads `wake_fd`; while its bytes stay there, the next wait returns at once, so
    // emptying it falls to the callback.
    if (signalled && waiting.on_signal) waiting.on_signal();
  }
}

}  // namespace

// Tests in sequence rather than a switch, since EAGAIN and EWOULDBLOCK may be the same number,
// which duplicate case labels would not allow.
CallFailure ClassifyFailure(int error) {
  if (error == EINTR) return CallFailure::Interrupted;
  if (error == EAGAIN || error == EWOULDBLOCK) return CallFailure::WouldBlock;
  if (error == EIO || error == EPIPE || error == ENXIO) return CallFailure::Lost;
  return CallFailure::Other;
}

// Empty `bytes` give Written without any call, even past the deadline.
[[gnu::hot]] WriteOutcome WriteAll(SystemCalls& calls, int fd, std::string_view bytes,
                      const WriteWaiting& waiting) {
  while (!bytes.empty()) {
    if (waiting.deadline) {
      if (const auto outcome = WaitUntilWritable(calls, fd, waiting)) return *outcome;
    }
    const ssize_t written = calls.Write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      // Only the accepted part is dropped: if 4 of 10 bytes were taken, the next round offers the
      // remaining 6.
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    // A descriptor that takes nothing and reports no error would be
    // written to forever.
    if (written == 0) return WriteOutcome::Lost;
    switch (ClassifyFailure(errno)) {
      case CallFailure::Interrupted:
        if (waiting.on_signal) waiting.on_signal();
        if (DeadlinePassed(waiting, calls.Now())) return WriteOutcome::TimedOut;
        // Leaves the switch, not the loop, so the same remaining bytes are offered again.
        break;
      case CallFailure::WouldBlock:
        if (const auto outcome = WaitUntilWritable(calls, fd, waiting)) return *outcome;
        break;
      case CallFailure::Lost:
        return WriteOutcome::Lost;
      case CallFailure::Other:
        return WriteOutcome::Failed;
    }
  }
  return WriteOutcome::Written;
}

// Takes at most 4096 bytes; longer input stays for the next call.
ReadResult ReadOnce(SystemCalls& calls, int fd) {
  std::array<char, 4096> buffer{};
  const ssize_t count = calls.Read(fd, buffer.data(), buffer.size());
  if (count > 0) {
    return {ReadResult::Status::Data, std::string(buffer.data(), static_cast<std::size_t>(count))};
  }
  if (count == 0) return {ReadResult::Status::EndOfFile, {}};
  switch (ClassifyFailure(errno)) {
    case CallFailure::Interrupted:
    case CallFailure::WouldBlock:
      return {ReadResult::Status::NothingWaiting, {}};
    case CallFailure::Lost:
    case CallFailure::Other:
      break;
  }
  return {ReadResult::Status::Failed, {}};
}

// Stops at end of file or any error but an interruption. A short read does not end it: 100 bytes
// take reads of 64 and 36, then one more that finds nothing. On a blocking descriptor that last
// read would hang.
void Drain(SystemCalls& calls, int fd) {
  std::array<char, 64> buffer{};
  for (;;) {
    const ssize_t count = calls.Read(fd, buffer.data(), buffer.size());
    if (count > 0) continue;
    if (count < 0 && ClassifyFailure(errno) == CallFailure::Interrupted) continue;
    return;
  }
}

bool SetTerminalSettings(SystemCalls& calls, int fd, const termios& settings) {
  for (;;) {
    if (calls.SetTerminalSettings(fd, settings) == 0) return true;
    if (ClassifyFailure(errno) != CallFailure::Interrupted) return false;
  }
}

}  // namespace grolk
