// Reading, writing and waiting on descriptors through the system-call seam,
// under one retry policy for interruptions, full buffers and short writes.
#pragma once

#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/clock_types.h"
#include "console/posix/system_calls.h"

namespace grolk {

// What a failed call's errno means to its caller: the layer's one policy.
enum class CallFailure {
  // A signal handler ran: try again (after acting on the signal).
  Interrupted,
  // The descriptor is not ready: wait, then try again.
  WouldBlock,
  // The other end has gone away: nothing more can be done with it.
  Lost,
  Other,
};

// What `error`, a failed call's errno, means.
CallFailure ClassifyFailure(int error);

// How writing to a descriptor ended.
enum class WriteOutcome {
  Written,
  // The reader has gone away (EIO, EPIPE), or the descriptor takes no
  // bytes at all (a write of 0).
  Lost,
  // The deadline came first.
  TimedOut,
  // Any other failure; errno tells which.
  Failed,
};

// The longest a way out waits for the terminal to take its last bytes: a
// terminal that has stopped reading must not keep the program from ending.
constexpr Duration FinalWriteTime = std::chrono::milliseconds{500};

// What a write does while the descriptor cannot take more bytes.
struct WriteWaiting {
  // Also woken by this descriptor (the signal relay's pipe); -1 for none.
  int wake_fd = -1;
  // Called when a signal has come, before waiting on; may throw to abandon
  // the rest. Empty in a signal handler.
  std::function<void()> on_signal;
  // Gives up at this moment; none to wait as long as it takes.
  std::optional<TimePoint> deadline;
};

// Writes all of `bytes` to `fd`, resuming after short writes, interruptions
// and full buffers. With a deadline, waits until `fd` takes bytes before
// each write, so that a blocking descriptor cannot hold it up past the
// deadline either. Async-signal-safe when `waiting.on_signal` is empty.
WriteOutcome WriteAll(SystemCalls& calls, int fd, std::string_view bytes,
                      const WriteWaiting& waiting);

// What one read of the bytes waiting on a descriptor found.
struct ReadResult {
  enum class Status { Data, NothingWaiting, EndOfFile, Failed };
  Status status = Status::NothingWaiting;
  std::string bytes;
};

// Reads once from `fd`, which a wait has just reported ready, so the read
// does not block; an interrupted read is NothingWaiting.
ReadResult ReadOnce(SystemCalls& calls, int fd);

// Empties a non-blocking descriptor (the wake-up pipe), discarding its bytes.
void Drain(SystemCalls& calls, int fd);

// Sets a terminal's settings at once (never waiting for output that may not
// drain), trying again when a signal interrupts. Async-signal-safe. False
// when it failed.
bool SetTerminalSettings(SystemCalls& calls, int fd, const termios& settings);

}  // namespace grolk
